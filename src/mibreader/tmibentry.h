#pragma once
// A recorded value assignment: name, macro or type, clauses ("name=value"
// lines) and the object identifier components of its value.

#include <QList>
#include <QString>
#include <QStringList>

#include <iterator>
#include <utility>
#include <vector>

class tmibentry {
public:
    tmibentry() = default;

    // Copies every field, the lists by content.
    void Assign(const tmibentry &source) { *this = source; }

    const QString &name() const { return fname; }
    void setname(const QString &v) { fname = v; }

    // Value components, one line each: a name, or "???" for a bare number.
    const QStringList &value() const { return fvalue; }
    // The 32-bit number held with each line of value() (same index).
    const QList<qint32> &valuenumbers() const { return fvaluenumbers; }
    qint32 valuenumber(int index) const { return fvaluenumbers.at(index); }
    void addvalue(const QString &line, qint32 number)
    {
        fvalue.append(line);
        fvaluenumbers.append(number);
    }
    void addvalue(QString &&line, qint32 number)
    {
        fvalue.append(std::move(line));
        fvaluenumbers.append(number);
    }
    // Sets the value components and their numbers (same length) at once,
    // moving the lines out of lines (left with moved-from texts), each list
    // allocated at its size.
    void takevalue(std::vector<QString> &lines, const std::vector<qint32> &numbers)
    {
        fvalue = QStringList(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        fvaluenumbers = QList<qint32>(numbers.cbegin(), numbers.cend());
    }

    // Clauses in source order, "name=value" each.
    const QStringList &params() const { return fparams; }
    void addparam(const QString &line) { fparams.append(line); }
    void addparam(QString &&line) { fparams.append(std::move(line)); }
    // Sets the clauses at once, as takevalue does.
    void takeparams(std::vector<QString> &lines)
    {
        fparams = QStringList(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }

    // Macro name as written (OBJECT-TYPE, ...), a type code, or a type name.
    QString typ() const { return ftyp; }
    void settyp(const QString &v) { ftyp = v; }
    // Parsed while the reader's importing flag was set.
    bool imported() const { return fimported; }
    void setimported(bool v) { fimported = v; }
    bool isunsigned() const { return fisunsigned; }
    void setisunsigned(bool v) { fisunsigned = v; }
    bool is64bit() const { return fis64bit; }
    void setis64bit(bool v) { fis64bit = v; }
    // Content of an AUGMENTS clause; empty without one.
    QString augments() const { return faugments; }
    void setaugments(const QString &v) { faugments = v; }
    bool isfloat() const { return fisfloat; }
    void setisfloat(bool v) { fisfloat = v; }

private:
    QString fname;
    QStringList fvalue;
    QList<qint32> fvaluenumbers;
    QStringList fparams;
    QString ftyp;
    bool fimported = false;
    bool fisunsigned = false;
    bool fis64bit = false;
    QString faugments;
    bool fisfloat = false;
};
