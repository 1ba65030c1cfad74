#pragma once
// The splitter without its window: reads a file that holds several MIB
// modules, checks it, and writes one file per module beside it. Everything it
// has to tell the user is kept as lines of text (messages()), which the window
// shows in its message box and the command line prints.

#include <QList>
#include <QString>
#include <QStringList>

namespace modcleaver {

// How a split ended.
enum class tsplitoutcome {
    soSplit,   // every module written beside the file, the file moved away
    soRefused, // nothing written or moved: the file was not (or no longer) splittable
    soFailed,  // an error stopped the split; the steps done before it stay done
};

// Why a module name cannot become the file name name + ".mib" in the chosen
// file's folder, or an empty text when it can.
QString unsafenamereason(const QString &name);

class TModuleSplitter {
public:
    static constexpr const char *initialmessage1 = "Zelquor Modcleaver V1.3";
    static constexpr const char *initialmessage2 = "*** Use only if you have backups of your MIB files! ***";

    TModuleSplitter();

    // Reads and checks a file: replaces messages() and the lists, and returns
    // cansplit(). Throws textfile::efileerror when the file cannot be read.
    bool AnalyseFile(const QString &path);

    // Writes every module of the analysed file beside it and moves the file
    // into its folder's "splitMIBs" subfolder. Adds the outcome to messages().
    // A split, whatever its outcome, ends cansplit(): the modules it wrote
    // may have been edited since, and the text it holds is no longer the
    // file's, so another split needs the file read again.
    tsplitoutcome split();

    // True once a file with two or more modules, as many END lines and usable
    // module names has been read, until it is split.
    bool cansplit() const { return fcansplit; }

    // The lines of the message box, oldest first.
    const QStringList &messages() const { return fmessages; }

    // The chosen file as shown to the user (absolute, native separators), or
    // empty before the first choice.
    QString filename() const { return ffilename; }
    // The folder the modules go to: the file's folder + "splitMIBs" + separator.
    QString targetfolder() const;

    // One module name per header found, in text order.
    const QStringList &startposlist() const { return fstartposlist; }
    // The 1-based position of each of those names in the searched text.
    const QList<qsizetype> &startpositions() const { return fstartpositions; }
    // Per END line, in text order, the 1-based position just past the match.
    const QList<qsizetype> &endposlist() const { return fendposlist; }
    // The file's lines with the comments removed.
    const QStringList &lines() const { return flines; }

private:
    // The steps of AnalyseFile. The searches fill the lists; they return
    // false, with the one message saying so, when the search gave up.
    bool findheaders(const QString &text);
    bool findends(const QString &text);
    bool searchgaveup(const QString &text, qsizetype searched, const char *what);
    QString modulesource(qsizetype index, const QString &text) const;
    void moveintotarget(const QString &target);

    QStringList fmessages;
    QString fsource;   // the chosen file, absolute, '/' separators
    QString ffilename; // the same as shown
    QStringList fstartposlist;
    QList<qsizetype> fstartpositions;
    QList<qsizetype> fendposlist;
    QStringList flines;
    bool fcansplit = false;
};

} // namespace modcleaver
