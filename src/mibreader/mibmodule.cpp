// A parsed module handed from one reader to another.

#include "mibreader/tmibfile.h"

#include "common/asciicase.h"

tmibmodule tmibfile::takemodule()
{
    // Every row is the reader's own: it parsed this one module.
    Q_ASSERT(fmodules.empty());
    tmibmodule module;
    module.name = fmibname;
    module.types = std::move(fowntypes);
    module.values = std::move(fownvalues);
    module.typehashes = std::move(ftypehashes);
    module.valuehashes = std::move(fvaluehashes);
    module.imports = fimports;
    module.importpos = fimportpos;
    module.importfile = fimportfile;
    clear();
    fsource.clear();
    fwhitefrom = 0;
    fmibname.clear();
    return module;
}

void tmibfile::addmodulerows(const tmibmodule &m)
{
    // The rows are indexed by the hashes the module keeps, so that adding a
    // module reads none of its objects: a run adds the same few modules to
    // the reader of every file, and most of their objects are not looked at
    // again.
    const bool hashed = m.typehashes.size() == m.types.size() && m.valuehashes.size() == m.values.size();
    ftypelist.reserve(ftypelist.size() + m.types.size());
    ftypehashes.reserve(ftypehashes.size() + m.types.size());
    for (size_t i = 0; i < m.types.size(); ++i) {
        const tasntype *t = m.types[i].get();
        addtyperow(t, hashed ? m.typehashes[i] : caselesstexthash(t->name()));
    }
    fvaluelist.reserve(fvaluelist.size() + m.values.size());
    fvaluehashes.reserve(fvaluehashes.size() + m.values.size());
    fvalueimported.reserve(fvalueimported.size() + m.values.size());
    for (size_t i = 0; i < m.values.size(); ++i) {
        const tmibentry *v = m.values[i].get();
        addvaluerow(v, hashed ? m.valuehashes[i] : texthash(v->name()), fimporting);
    }
    fimports += m.imports;
    fimportpos += m.importpos;
    fimportfile += m.importfile;
    fmibname = m.name;
}

void tmibfile::addmodule(std::shared_ptr<const tmibmodule> module)
{
    addmodulerows(*module);
    fmodules.push_back(std::move(module));
}

void tmibfile::addmodule(tmibmodule &&module)
{
    for (const std::unique_ptr<tmibentry> &v : module.values)
        v->setimported(fimporting);
    addmodulerows(module);
    fowntypes.reserve(fowntypes.size() + module.types.size());
    for (std::unique_ptr<tasntype> &t : module.types)
        fowntypes.push_back(std::move(t));
    fownvalues.reserve(fownvalues.size() + module.values.size());
    for (std::unique_ptr<tmibentry> &v : module.values)
        fownvalues.push_back(std::move(v));
}
