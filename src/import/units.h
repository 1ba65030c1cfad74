#pragma once
// The unit, scale and indicator an object's name implies.

#include <QString>

namespace mibimport {

// Unit class a unit token implies.
enum class tunitclass { bytes, percent, custom };

struct tunitguess {
    QString indicator; // the name with the token removed, not yet readable
    QString units;
    tunitclass unitclass = tunitclass::custom;
    QString scale = QStringLiteral("1");
    bool multiply = false;
};

// Unit, scale and indicator guessed from the first unit token in the name.
tunitguess guessUnit(const QString &objectname);

} // namespace mibimport
