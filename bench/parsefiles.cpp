// Reads and parses MIB files with the reader alone, one fresh reader per
// file, as the import parses a module it has not seen: the work of the
// parse, without the module search, the conversion or the save.
//
//   oidwright_parsefiles [--repeat N] FILE...
//
// Prints the files' bytes and the values and types parsed. Run under
// valgrind by bench/parse-instructions.sh, which counts the instructions
// of the parse per byte of MIB text.

#include "mibreader/tmibfile.h"
#include "platform/heap.h"
#include "textfile/textfile.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

int main(int argc, char **argv)
{
    platform::tuneheap();
    int repeat = 1;
    std::vector<QString> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else
            files.push_back(QString::fromLocal8Bit(argv[i]));
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: oidwright_parsefiles [--repeat N] FILE...\n");
        return 2;
    }
    qint64 bytes = 0;
    qint64 values = 0;
    qint64 types = 0;
    int failed = 0;
    for (int r = 0; r < repeat; ++r) {
        for (const QString &file : files) {
            tmibfile reader;
            try {
                reader.loadfromfile(file);
                reader.parse();
            } catch (const std::exception &e) {
                if (r == 0) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(file), e.what());
                    ++failed;
                }
                continue;
            }
            if (r == 0) {
                bytes += QFileInfo(file).size();
                values += reader.valuecount();
                types += reader.typecount();
            }
        }
    }
    std::printf("%lld bytes, %lld values, %lld types, %d failed\n", static_cast<long long>(bytes),
                static_cast<long long>(values), static_cast<long long>(types), failed);
    return 0;
}
