#include "platform/simd.h"

#include <QtCore/private/qsimd_p.h>

namespace platform {

void tunesimd()
{
#ifdef Q_PROCESSOR_X86
    // On processors with vector AES, Qt hashes strings with 256-bit
    // instructions and returns with the upper halves of the vector registers
    // still in use. The next SSE instruction anywhere in the process (Qt's
    // own string code is full of them) then waits for the processor to set
    // those halves aside. On the machine the benchmarks run on that costs
    // about 130 ns per hash against 4 ns for the hash itself, and an import
    // hashes hundreds of thousands of names: a third of a batch's time. The
    // 128-bit AES path that Qt takes without the feature hashes as fast and
    // leaves the registers clean.
    // The bit comes from the headers of the Qt the program is built with; a
    // program run with another Qt clears at worst some other feature, and Qt
    // then takes that feature's fallback. qCpuFeatures() runs the detection
    // first if it has not run yet, so that it cannot set the bit again.
    qCpuFeatures();
    QT_MANGLE_NAMESPACE(qt_cpu_features)[0].fetch_and(~QCpuFeatureType(cpu_feature_vaes), std::memory_order_relaxed);
#endif
}

} // namespace platform
