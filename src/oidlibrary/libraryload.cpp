/*
 * Runs a library load and turns a returned refusal or a caught exception into one tlibraryfault,
 * so that callers test an optional instead of handling each exception type.
 */
#include "oidlibrary/libraryload.h"

#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <exception>

namespace {

// Leaves line at 1 and malformed false, for failures that come without a place in the document.
tlibraryfault fault(const QString &message)
{
    tlibraryfault f;
    f.description = message;
    f.message = message;
    return f;
}

} // namespace

std::optional<tlibraryfault> loadlibraryfile(TOidFile &lib, const QString &path)
{
    try {
        const QString refusal = lib.loadfromfile(path);
        if (!refusal.isEmpty())
            return fault(refusal);
    } catch (const textfile::efileerror &e) {
        return fault(e.message());
    } catch (const exmlerror &e) {
        tlibraryfault f;
        f.description = e.description();
        f.message = e.message();
        // A parser line of 0 becomes 1, while 17 stays 17.
        f.line = qMax(e.line(), 1);
        f.malformed = true;
        return f;
    } catch (const epropertyerror &e) {
        return fault(e.message());
    } catch (const std::exception &e) {
        return fault(QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}
