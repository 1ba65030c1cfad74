// Commands of the window whose features live in files of their own. Each
// does nothing until its feature replaces it here.

#include "editor/tform1.h"

namespace oidwright {

void TForm1::MIB1Click() {}
void TForm1::ShowLog1Click() {}
void TForm1::About1Click() {}
void TForm1::ImportProgress(const void *, const QString &, const QString &) {}
void TForm1::ImportStatus(const void *, const QString &) {}

} // namespace oidwright
