#include "importtest.h"

#include <iostream>

TEST_F(ImportTest, Dump)
{
    bool ok = false;
    try {
        ok = importBasic();
    } catch (const eparseexception &e) {
        std::cout << "parse " << e.message().toStdString() << " " << e.filename().toStdString() << " " << e.position() << "\n";
    }
    std::cout << "ok " << ok << "\n";
    for (int i = 0; i < lib.count(); ++i) {
        const TOidData *d = lib.GetOidData(i);
        std::cout << d->name.toStdString() << " | " << d->oid.toStdString() << " typ " << d->typ << " kind " << d->kind << " units " << d->units.toStdString() << " ut " << d->unittype << " scale " << d->scale.toStdString() << " ind " << d->indicator.toStdString() << " lk " << d->lookupname.toStdString() << " max " << d->max << "\n";
    }
    for (auto &s : status) std::cout << "S " << s.toStdString() << "\n";
    for (auto &s : progress) std::cout << "P " << s.toStdString() << "\n";
    for (auto &s : lookupNames()) std::cout << "L " << s.toStdString() << "\n";
    QStringList rep; lib.importstat.report(rep);
    for (auto &s : rep) std::cout << "R " << s.toStdString() << "\n";
}
