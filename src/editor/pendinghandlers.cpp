// Commands of the window whose features live in files of their own. Each
// does nothing until its feature replaces it here.

#include "editor/tform1.h"

namespace oidwright {

void TForm1::FindActionExecute() {}
void TForm1::FindNextActionExecute() {}
void TForm1::FindPreviousActionExecute() {}
void TForm1::Findreplace1Click() {}
void TForm1::WritetoHTML1Click() {}
void TForm1::Help2Click() {}

} // namespace oidwright
