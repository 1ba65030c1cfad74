#pragma once
// The folders an import run searches for imported modules: their files and
// the module each file's first header names, read once in the run.
//
// | kept                                  | key               | checked by                          | dropped                        |
// |---------------------------------------|-------------------|-------------------------------------|--------------------------------|
// | a folder's regular files, name order  | the folder        | not at all: files added are unseen  | with the run                   |
// | a file's first module header          | the file          | size and time, when a scan takes it | read again when they changed   |
// | per suffix, the files ending in it;   | suffix            | the header of the file a lookup     | walked again when it changed   |
// | once all are read, by their header    |                   | finds (checkedheader)               |                                |
// | headers read in the run (theaderstore)| path              | size and time                       | with the run                   |
//
// The header store is shared by the run's folder indexes and those of the
// thread that parses ahead (parseahead.h): a header one of them read at the
// same size and time is not read again.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mibimport {

// What a run checks a file by: its size and modification time.
struct tfilestamp {
    qint64 size = -1;    // -1: no such file
    qint64 modified = 0; // ns since the epoch (ms where there is no stat)
    friend bool operator==(const tfilestamp &, const tfilestamp &) = default;
};
tfilestamp stampOf(const QString &path);

// Module headers read in a run, by path, with the stamp of the file they
// were read at. Safe to use from several threads.
class theaderstore {
public:
    std::optional<QString> find(const QString &path, const tfilestamp &stamp);
    void add(const QString &path, const tfilestamp &stamp, const QString &header);

private:
    struct theader {
        tfilestamp stamp;
        QString header;
    };
    std::mutex flock;
    QHash<QString, theader> fheaders;
};

// The regular files of one folder and their first module headers.
class tfolderindex {
public:
    // folder: "" for the current folder; otherwise as QDir takes it.
    // headers: where headers read in the run are kept, shared with the other
    // indexes of the run; none: each is read by the index.
    explicit tfolderindex(const QString &folder, std::shared_ptr<theaderstore> headers = {});

    // File names in name order: case-blind, names that differ only in case
    // capitals first.
    const QStringList &names() const { return fnames; }
    // The name in lower case (ASCII letters).
    const QString &lowername(qsizetype i) const { return ffiles[size_t(i)].lowername; }
    // The listed file named exactly name, else the first one whose name equals
    // name ignoring ASCII case; -1 when there is none.
    qsizetype find(const QString &name) const;
    // The module name of the file's first header in capitals (empty when it
    // has none), read once. Throws textfile::efileerror for an unreadable file.
    const QString &header(qsizetype i);
    // header(i), read again when the file's stamp is not what it was when
    // the header was read.
    const QString &checkedheader(qsizetype i);

    // The header scan of one mask: the first file whose name ends with
    // suffix (ignoring case), whose lower-case name is not skip and whose
    // header names module (in capitals), taken when checkedheader still says
    // so; -1 when there is none. progress, when given, is called with the
    // name of each file examined, in order. Once every file of a suffix has
    // had its header read, scans without progress look the module up among
    // the headers instead of walking the files.
    qsizetype scan(const QString &suffix, const QString &module, const QString &skip,
                   const std::function<void(const QString &)> &progress);

private:
    struct tsuffix {
        std::vector<qsizetype> files; // the files of the suffix, in order
        bool indexed = false;         // byheader holds every file's header
        QHash<QString, std::vector<qsizetype>> byheader;
    };
    tsuffix &suffixfiles(const QString &suffix);

    struct tfile {
        QString lowername;
        std::optional<QString> header;
        tfilestamp stamp; // when the header was read
    };

    std::shared_ptr<theaderstore> fheaders;
    QString fprefix; // folder as a prefix of its files' paths
    QStringList fnames;
    std::vector<tfile> ffiles;
    QHash<QString, qsizetype> fexact;     // name -> index
    QHash<QString, qsizetype> fcaseblind; // upper-case name -> first index
    QHash<QString, tsuffix> fsuffixes;
};

} // namespace mibimport
