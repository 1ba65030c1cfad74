#pragma once
// A parsed ASN.1 type: a type code ("@integer", "@string", ...) or a type
// name, plus the element list of a SEQUENCE/CHOICE and the named numbers of
// an enumeration.

#include <QString>
#include <QStringList>

class tasntype {
public:
    tasntype() = default;
    explicit tasntype(const QString &name) : fname(name) {}

    // Copies every field, the two lists by content.
    void Assign(const tasntype &source) { *this = source; }

    QString name() const { return fname; }
    void setname(const QString &v) { fname = v; }
    // Type code (begins with "@"), a referenced type name, or empty.
    QString typ() const { return ftyp; }
    void settyp(const QString &v) { ftyp = v; }
    // Element type of SEQUENCE OF.
    QString subtyp() const { return fsubtyp; }
    void setsubtyp(const QString &v) { fsubtyp = v; }
    bool isunsigned() const { return fisunsigned; }
    void setisunsigned(bool v) { fisunsigned = v; }
    bool is64bit() const { return fis64bit; }
    void setis64bit(bool v) { fis64bit = v; }
    bool isfloat() const { return fisfloat; }
    void setisfloat(bool v) { fisfloat = v; }

    // Row of choice whose name (text before the first "=") equals c exactly,
    // the first such row, or -1.
    int findchoice(const QString &c) const;

    // SEQUENCE elements or CHOICE alternatives: "name=typ" (or "name=typ|subtyp").
    QStringList choice;
    // Named numbers in source order: "name(number)".
    QStringList lookup;

private:
    QString fname;
    QString ftyp;
    QString fsubtyp;
    bool fisunsigned = false;
    bool fis64bit = false;
    bool fisfloat = false;
};
