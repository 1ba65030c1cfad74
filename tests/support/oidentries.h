#pragma once
// Comparing library entries in tests.

#include "oidlibrary/toiddata.h"
#include "oidlibrary/toidfile.h"

#include <memory>

#include <gtest/gtest.h>

namespace testsupport {

// Every field a library file holds, but `units`, `scale` and
// `scalemultiply`, which byte normalisation may change on reading.
inline void expectsamewrittenfields(const TOidData &a, const TOidData &b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.oid, b.oid);
    EXPECT_EQ(a.max, b.max);
    EXPECT_EQ(a.typ, b.typ);
    EXPECT_EQ(a.indicator, b.indicator);
    EXPECT_EQ(a.unittype, b.unittype);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.usegetnext, b.usegetnext);
    EXPECT_EQ(a.is64bit, b.is64bit);
    EXPECT_EQ(a.isunsigned, b.isunsigned);
    EXPECT_EQ(a.isfloat, b.isfloat);
    EXPECT_EQ(a.lookupname, b.lookupname);
}

// Adds an entry with only a name and an OID; returns it, owned by lib.
inline TOidData *addentry(TOidFile &lib, const QString &name, const QString &oid)
{
    auto e = std::make_unique<TOidData>();
    e->name = name;
    e->oid = oid;
    TOidData *raw = e.get();
    lib.add(std::move(e));
    return raw;
}

} // namespace testsupport
