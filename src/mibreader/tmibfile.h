#pragma once
// The MIB reader: loads one MIB module at a time, lexes and parses it, and
// keeps the type table, the value table and the import lists, which grow
// across loads so that later look-ups see every module read so far.

#include "common/callbacks.h"
#include "mibreader/rowindex.h"
#include "mibreader/tasntype.h"
#include "mibreader/tmibentry.h"
#include "mibreader/tmibitem.h"

#include <QByteArray>
#include <QHash> // kept for the files that have long found QHash here
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <vector>

// Parse error in module text: message, file name (as given to loadfromfile),
// the 1-based position in the reader's source where it was found, and its
// 1-based line and column there (lines end at line feeds).
class eparseexception : public std::exception {
public:
    eparseexception(const QString &message, const QString &filename, int position, int line = 1, int column = 1);
    QString message() const { return fmessage; }
    QString filename() const { return ffile; }
    int position() const { return fposition; }
    int line() const { return fline; }
    int column() const { return fcolumn; }
    const char *what() const noexcept override { return fwhat.constData(); }

private:
    QString fmessage;
    QString ffile;
    int fposition;
    int fline;
    int fcolumn;
    QByteArray fwhat;
};

// Thrown by parse() when the reader's stop flag is set (setstop).
class eparsestopped : public std::exception {
public:
    const char *what() const noexcept override { return "parse stopped"; }
};

// Number of module headers in text, counted as the non-overlapping matches
// of the header expression "(\S+)\s+DEFINITIONS\s*::=\s*BEGIN\s*" (ignoring
// case, lazy), but without running it; counting stops at stopat. Text that
// is not valid UTF-16 is the one case where it may differ (see
// checkmodulecount).
int countmoduleheaders(QStringView text, int stopat = INT_MAX);
// The same count by running the expression.
int countmoduleheadersbyexpression(const QString &text);

// What parse() added to a reader for one module: its name, its types and
// values in the order parsed, and its import lines. Parsing reads none of the
// reader's tables, so a file parsed into any reader adds the same.
struct tmibmodule {
    QString name;
    std::vector<std::unique_ptr<tasntype>> types;
    std::vector<std::unique_ptr<tmibentry>> values;
    // The hashes of the names the reader's tables are indexed by, one per
    // type (caselesstexthash) and value (texthash) in the same order, so
    // that a reader adding the module need not read the names again.
    std::vector<quint32> typehashes;
    std::vector<quint32> valuehashes;
    QStringList imports;
    QList<int> importpos;
    QStringList importfile;
};

class tmibfile {
public:
    tmibfile();
    ~tmibfile();
    tmibfile(const tmibfile &) = delete;
    tmibfile &operator=(const tmibfile &) = delete;

    // Frees every recorded type and value and empties the import lists.
    void clear();

    // Reads the file (byte-order mark or Windows-1252, lines joined with
    // CR LF), sets source, pos 1 and the file name, then checkmodulecount.
    // Throws textfile::efileerror when the file cannot be read.
    void loadfromfile(const QString &name);
    // As loadfromfile, with the text given instead of read; the line breaks
    // are normalised to CR LF the same way. For callers that hold the text.
    void loadfromtext(const QString &text, const QString &name);
    // Raises a parse error at position 1 when the source holds more than one
    // module header.
    void checkmodulecount();

    // Module grammar.
    void parse();

    // Moves the module name, the tables and the import lists out, for a
    // reader that parsed one module only; the reader is left as new.
    tmibmodule takemodule();
    // Adds what parsing module's file added to another reader: the types,
    // the values (imported, see isimported, when the importing flag is set),
    // the import lines and the module name. Sends no status lines. The
    // reader's rows are the module's own objects, not copies: the reader
    // keeps the module alive and changes none of them.
    void addmodule(std::shared_ptr<const tmibmodule> module);
    // The same, taking module's objects over.
    void addmodule(tmibmodule &&module);
    void parsebody();
    void parseimports();
    void parseexports();

    // Throws eparseexception with msg, the file name, the current pos and its line and column.
    [[noreturn]] void niceposerror(const QString &msg) const;
    // niceposerror(what + " expected.") unless found.
    void expect(bool found, QLatin1StringView what) const
    {
        if (!found)
            niceposerror(QString(what) + QLatin1StringView(" expected."));
    }
    // Sends s to the status receiver, when one is set.
    void status(const QString &s);

    // Lexer.
    void nextitem(tmibitem &item);
    // The nth chunk of non-white-space characters at or after pos.
    QString previewtoken(int pos, int nth) const;
    // The nth chunk of non-white-space characters at or before pos, backwards.
    QString reviewtoken(int pos, int nth) const;

    // Types. parsetype returns a new type the caller owns.
    std::unique_ptr<tasntype> parsetype(const QString &name);
    // The statement's first item is copied into the routine's own record.
    void parsetypeassignment(const tmibitem &first);

    // Values and look-ups.
    void parsevalueassignment(const tmibitem &first);
    // First row of the value table whose name equals s exactly, or -1.
    int findvalue(const QString &s) const;
    // The entry of findvalue(s), or nullptr.
    const tmibentry *searchvalue(const QString &s) const;
    // First row of the type table whose name equals s ignoring ASCII case, or -1.
    int findtype(const QString &s) const;
    // The type code behind v's SYNTAX clause, following type names through
    // the type table; a name no module defined, or empty (also for a ring of
    // type names).
    QString findsyntax(const tmibentry *v) const;

    // Tables (rows 0-based, in order of parsing or adding).
    int gettypecount() const { return int(ftypelist.size()); }
    int getvaluecount() const { return int(fvaluelist.size()); }
    int typecount() const { return gettypecount(); }
    int valuecount() const { return getvaluecount(); }
    const tasntype *gettype(int index) const { return ftypelist.at(size_t(index)); }
    const tmibentry *getvalue(int index) const { return fvaluelist.at(size_t(index)); }
    // Whether the value was parsed, or its module added, while the importing
    // flag was set (for a value this reader parsed: its imported()).
    bool isimported(int index) const { return fvalueimported.at(size_t(index)); }

    // Properties.
    QString mibname() const { return fmibname; }
    void setmibname(const QString &v) { fmibname = v; }
    // "module:symbol" per imported symbol; importpos and importfile run parallel.
    const QStringList &imports() const { return fimports; }
    // The reader position (pos) just past the module name of the line's FROM.
    const QList<int> &importpos() const { return fimportpos; }
    const QStringList &importfile() const { return fimportfile; }
    const QString &source() const { return fsource; }
    int pos() const { return fpos; }
    void setpos(int v) { fpos = v; }
    QString filename() const { return ffilename; }
    tonstatus onstatus() const { return fonstatus; }
    void setonstatus(tonstatus v) { fonstatus = std::move(v); }
    // A flag parse() looks at before each statement: once it is set, parse
    // throws eparsestopped. For a parse whose result nobody waits for any
    // more; nullptr (the default): none.
    void setstop(const std::atomic<bool> *stop) { fstop = stop; }
    int verbose() const { return fverbose; }
    void setverbose(int v) { fverbose = v; }
    bool importing() const { return fimporting; }
    void setimporting(bool v) { fimporting = v; }
    // Whether DESCRIPTION and REFERENCE clauses keep their texts (the
    // default). Without, their lines hold the clause name alone
    // ("DESCRIPTION="): for a module whose objects are only imported, as the
    // import reads those texts of the objects it converts only. They are the
    // bulk of a module, and a run keeps the modules it imports.
    bool descriptions() const { return fdescriptions; }
    void setdescriptions(bool v) { fdescriptions = v; }

    // Lexer context flags, set by the parsers.
    bool newdefblock = false;
    bool insequence = false;
    bool isindex = false;

private:
    QChar at(qsizetype p) const; // character at 1-based p, or 0 outside the text
    // The source's code units. A QString's data ends with a 0, which no
    // character class holds: a scan over a class (white space, a word, a
    // number) stops at the end of the text without a bound check of its own.
    const char16_t *chars() const { return reinterpret_cast<const char16_t *>(fsource.constData()); }
    // Characters from position a to b, both included, clipped to the text
    // (the view of copyrange(fsource, a, b)).
    QStringView rangeview(qsizetype a, qsizetype b) const;
    qsizetype skipwhitefrom(qsizetype p) const;
    bool chunkendsat(qsizetype e) const;
    bool chunkisword(qsizetype q, QStringView w, bool ignorecase) const;
    QStringView peekchunk(qsizetype pos, qsizetype limit) const;
    bool chunkbeforeendswith(qsizetype pos, QChar c) const;
    bool readsymbol(tmibitem &item, char16_t c, qsizetype &commentstart, qsizetype &commentend);
    void readtag(tmibitem &item);
    void readquotednumber(tmibitem &item);
    [[noreturn]] void unexpectedcharacter(char16_t c) const;
    // Throws the parse error of a quoted number that cannot be read.
    [[noreturn]] void widenumbererror(QStringView digits) const;
    // Throws that error for a quoted hex or binary string too wide for a
    // number (the item just read), where the grammar needs a number.
    void refusewidestring(const tmibitem &item);
    void readnumber(tmibitem &item);
    void readword(tmibitem &item);
    // The kinds of word readword tells apart, after the word (fpos is past it).
    void readreservedword(tmibitem &item);
    void readlowercaseword(tmibitem &item, int start, char16_t lead);
    void readcapitalword(tmibitem &item, int start, char16_t lead);
    void readcapitalbeforenumber(tmibitem &item, char16_t lead);
    // parsetype into t, which holds the name; with lookups set, the named
    // numbers of the type go there as the fields of a LOOKUPS line instead
    // of into t's lookup list.
    void parsetypeinto(tasntype &t, QString *lookups);
    // The grammar rules of a type, after its first item (in item).
    void parsebuiltintype(tasntype &t, tmibitem &item);
    void parsesequencetype(tasntype &t, tmibitem &item);
    void parsechoicetype(tasntype &t, tmibitem &item);
    void parsedefinedtype(tasntype &t, tmibitem &item);
    void parseconstraint(tasntype &t, QString *lookups);
    bool mayopenconstraint() const;
    qsizetype concatbraces(tmibitem &item, qsizetype at);
    // The grammar rules of a value assignment, after its type.
    void parseclauses(tmibitem &item, tmibentry &e);
    void parsesyntaxclause(std::vector<QString> &lines, tmibentry &e);
    void parseotherclause(tmibitem &item, std::vector<QString> &lines);
    void parseoidvalue(tmibitem &item, tmibentry &e);
    qint32 parsecomponentnumber(tmibitem &item);
    void addtype(std::unique_ptr<tasntype> t);
    void addvalue(std::unique_ptr<tmibentry> e);
    // Appends a row and indexes it by its name's hash.
    void addtyperow(const tasntype *t, quint32 hash);
    void addvaluerow(const tmibentry *v, quint32 hash, bool imported);
    // The rows, import lines and name of a module added by addmodule.
    void addmodulerows(const tmibmodule &module);
    // One QString for every equal text kept by the tables (type names,
    // clause lines, value components): the copies share one buffer.
    QString sharedtext(QStringView s);
    // Room for a line of n characters at the start of fline, which never
    // shrinks: a line written there is the view of fline's first
    // characters, built without a call per part and without a resize.
    QChar *lineroom(qsizetype n);

    QString fmibname;
    QStringList fimports;
    QList<int> fimportpos;
    QStringList fimportfile;
    QString fsource;
    int fpos = 1;
    // The white space after the last word the lexer read: from fwhitefrom
    // up to fwhiteto (0: none); forgotten when another text is loaded.
    int fwhitefrom = 0;
    int fwhiteto = 0;
    QString ffilename;
    // The rows: the reader's own objects (parsed here or taken over, owned
    // by fowntypes and fownvalues) and those of the modules added to it
    // (kept alive by fmodules), in the order they came, with their names'
    // hashes and, for values, the imported mark.
    std::vector<const tasntype *> ftypelist;
    std::vector<const tmibentry *> fvaluelist;
    std::vector<quint32> ftypehashes;
    std::vector<quint32> fvaluehashes;
    std::vector<bool> fvalueimported;
    std::vector<std::unique_ptr<tasntype>> fowntypes;
    std::vector<std::unique_ptr<tmibentry>> fownvalues;
    std::vector<std::shared_ptr<const tmibmodule>> fmodules;
    // First row per name: types ignoring ASCII case, values exactly.
    trowindex ftypeindex;
    trowindex fvalueindex;
    // The texts of sharedtext, and the first row per text.
    std::vector<QString> fsharedtexts;
    trowindex fsharedindex;
    // Buffers of parsevalueassignment, kept across values so that a value's
    // clause lines are built without allocating (in locals, the largest
    // real modules import 5-7 % slower).
    QString fline;             // a clause line while it is built (see lineroom)
    QString flookups;          // the LOOKUPS line of a SYNTAX clause
    // Plain vectors: an append is a store, where a QList's is a call.
    std::vector<QString> fparamlines; // the clauses of the value being parsed
    std::vector<QString> fvaluelines; // its value components
    std::vector<qint32> fvaluenums;   // and their numbers
    tonstatus fonstatus;
    const std::atomic<bool> *fstop = nullptr;
    int fverbose = 1;
    bool fimporting = false;
    bool fdescriptions = true;
    int fdepth = 0; // nesting of parsetype calls
};
