#pragma once
// The parts of the library the import uses, in one place.

#include "oidlibrary/toidfile.h"

namespace mibimport {

inline TZelPropertyMap &lookupsOf(TOidFile &lib) { return lib.Lookups; }
inline timportstat &statOf(TOidFile &lib) { return lib.importstat; }
inline void statusOf(TOidFile &lib, const QString &text) { lib.status(text); }
inline void progressOf(TOidFile &lib, const QString &msg, const QString &submsg) { lib.progress(msg, submsg); }
inline tonstatus onstatusOf(TOidFile &lib) { return lib.onstatus; }
// Whether anyone receives status lines or progress reports: texts built only
// for them are not built otherwise.
inline bool hasStatus(const TOidFile &lib) { return bool(lib.onstatus); }
inline bool hasProgress(const TOidFile &lib) { return bool(lib.onprogress); }
inline int verboseOf(TOidFile &lib) { return lib.verbose; }
inline void addEntry(TOidFile &lib, TOidData *entry) { lib.add(entry); }

} // namespace mibimport
