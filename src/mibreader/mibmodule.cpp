// A parsed module handed from one reader to another.

#include "mibreader/tmibfile.h"

tmibmodule tmibfile::takemodule()
{
    tmibmodule module;
    module.name = fmibname;
    module.types = std::move(ftypelist);
    module.values = std::move(fvaluelist);
    module.imports = fimports;
    module.importpos = fimportpos;
    module.importfile = fimportfile;
    clear();
    fsource.clear();
    fmibname.clear();
    return module;
}

void tmibfile::addmodule(const tmibmodule &module)
{
    ftypelist.reserve(ftypelist.size() + module.types.size());
    for (const std::unique_ptr<tasntype> &t : module.types)
        addtype(std::make_unique<tasntype>(*t));
    fvaluelist.reserve(fvaluelist.size() + module.values.size());
    for (const std::unique_ptr<tmibentry> &v : module.values) {
        auto copy = std::make_unique<tmibentry>(*v);
        copy->setimported(fimporting);
        addvalue(std::move(copy));
    }
    fimports += module.imports;
    fimportpos += module.importpos;
    fimportfile += module.importfile;
    fmibname = module.name;
}

void tmibfile::addmodule(tmibmodule &&module)
{
    ftypelist.reserve(ftypelist.size() + module.types.size());
    for (std::unique_ptr<tasntype> &t : module.types)
        addtype(std::move(t));
    fvaluelist.reserve(fvaluelist.size() + module.values.size());
    for (std::unique_ptr<tmibentry> &v : module.values) {
        v->setimported(fimporting);
        addvalue(std::move(v));
    }
    fimports += module.imports;
    fimportpos += module.importpos;
    fimportfile += module.importfile;
    fmibname = module.name;
}
