/*
 * Exercises TOidFile, an ordered list of named entries with a name index, lookup tables and a
 * saved .oidlib form. One group drives the container calls in memory; another, on a fixture with a
 * temporary directory, saves and loads files and compares bytes, entries and returned texts.
 * Entries are handed to a library as raw pointers and freed by it, so a pointer kept by a test is
 * borrowed from then on. Many expected lists rest on one rule: add removes the first entry of
 * exactly the same name and appends the new one, so later positions move down by one. The counter
 * of live entries is shared by the tests, and those that read it set it to zero first.
 */
#include "support/oidentries.h"
#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace {

// Counts live entries so that tests see what the library freed.
struct tcountedentry : TOidData {
    // Shared by the whole program, so a test that checks it must reset it before making entries.
    // Copying a counted entry through the implicit copy constructor would not add to it, though
    // the copy's destructor would still subtract.
    static inline int alive = 0;
    explicit tcountedentry(const QString &n, const QString &d = QString())
    {
        name = n;
        description = d;
        ++alive;
    }
    // Runs when the library deletes through a TOidData pointer, because the base destructor is
    // virtual; without that the count would stay too high.
    ~tcountedentry() override { --alive; }
};

// The caller receives ownership and is expected to pass it straight to add, insert or insertall;
// an entry that is not handed over leaks.
TOidData *entry(const QString &name, const QString &description = QString())
{
    return new tcountedentry(name, description);
}

// Reads through the range that Data() gives, while descriptionsof goes by count and index. Tests
// that call both therefore compare two ways of reaching the same entries.
QStringList namesof(const TOidFile &lib)
{
    QStringList names;
    for (const TOidData *e : lib.Data())
        names << e->name;
    return names;
}

QStringList descriptionsof(const TOidFile &lib)
{
    QStringList out;
    // Uses the index given by count() without a null check, so a gap left by a deleted entry
    // inside that range would crash here rather than pass unnoticed.
    for (int i = 0; i < lib.count(); ++i)
        out << lib.GetOidData(i)->description;
    return out;
}

QByteArray fixture(const QString &name)
{
    // The macro must expand to a string literal, since it is joined with "/" at compile time. The
    // content is returned as raw bytes, which byte-for-byte comparisons need.
    return textfile::readBytes(QStringLiteral(OIDLIBRARY_FIXTURES "/") + name);
}

// gtest builds a new object of this class for each test, so file names can be reused between
// tests; QTemporaryDir removes the directory when the object goes.
class TOidFileFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test works on paths below a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Replaces a file of the same name and returns its full path. The QFile is closed when the
    // function returns, so the bytes are on disk before the caller loads them.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QTemporaryDir dir;
};

// A library document around the given `list` content and version.
QByteArray document(const QByteArray &list, const QByteArray &version = "2", const QByteArray &tail = "<lookups/>")
{
    // The tail goes in as raw text after the list, which lets a test supply its own lookups
    // element or, with an empty array, none at all.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<oidlist><system><version>" + version
           + "</version></system><list>" + list + "</list>" + tail + "</oidlist>\r\n";
}

// Random operations on a library and on a plain list that follows the
// rules literally, compared as they go; names are drawn from `namecount`.
void checkagainstplainlist(quint32 namecount, int steps)
{
    struct model {
        QString name, description;
    };
    // The position in this list is the index the library must report, and a linear search from the
    // front stands in for the library's name index.
    QList<model> want;
    TOidFile lib;
    // A fixed seed makes each run repeat the same operations, so a step number reported by the
    // trace can be reached again.
    QRandomGenerator random(12345);
    const auto next = [&random](quint32 bound) { return random.bounded(bound); };
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        const QString name = QStringLiteral("n%1").arg(next(namecount));
        const QString description = QString::number(step);
        // Delete, rename and look take one value of eight each, and the other five lead to add.
        // The list therefore tends to grow until most names are in use and adds start to replace.
        switch (next(8)) {
        case 0: { // delete
            // Yields -1 up to the size inclusive, so both ends just outside the list are tried.
            // With 3 entries the draw is 0 to 4 and i runs from -1 to 3; -1 and 3 must change
            // nothing.
            const int i = int(next(quint32(want.size()) + 2)) - 1;
            lib.Delete(i);
            if (i >= 0 && i < want.size())
                want.removeAt(i);
            break;
        }
        case 1: { // rename in place
            if (want.isEmpty())
                break;
            // Renaming does not look for another entry with that name, so the list can come to
            // hold duplicates. The add branch then shows whether the library removes the first of
            // them.
            const int i = int(next(quint32(want.size())));
            lib.rename(i, name);
            want[i].name = name;
            break;
        }
        case 2: { // look at one entry
            if (want.isEmpty())
                break;
            // The break above leaves the switch when there is nothing to index; the count
            // comparison after the switch still runs for that step.
            const int i = int(next(quint32(want.size())));
            ASSERT_EQ(lib.GetOidData(i)->description, want[i].description);
            break;
        }
        default: { // add
            // Finds the first match in list order and removes one entry at most, so other
            // duplicates left by renames stay in place.
            const auto it = std::find_if(want.begin(), want.end(), [&](const model &m) { return m.name == name; });
            if (it != want.end())
                want.erase(it);
            want.append({name, description});
            // The new entry lands at the end whether or not one was replaced, so the returned
            // index is the size after appending minus one. The assertion leaves this function
            // only, and the caller has to ask for fatal failures itself.
            ASSERT_EQ(lib.add(entry(name, description)), want.size() - 1);
            break;
        }
        }
        ASSERT_EQ(lib.count(), want.size());
        // Comparing whole lists takes time in proportion to their length, so it happens at steps
        // 0, 97, 194 and so on, while the count is compared at each step.
        if (step % 97 == 0) {
            QStringList names, descriptions;
            for (const model &m : want) {
                names << m.name;
                descriptions << m.description;
            }
            ASSERT_EQ(namesof(lib), names);
            ASSERT_EQ(descriptionsof(lib), descriptions);
        }
    }
}

} // namespace

// --- container operations -------------------------------------------------

TEST(TOidFile, AddReplacesTheFirstOfExactlyTheSameNameAndAppends)
{
    // Set before the library exists, so that the count covers just the entries made in this test.
    tcountedentry::alive = 0;
    {
        TOidFile lib;
        EXPECT_EQ(lib.add(entry("a")), 0);
        EXPECT_EQ(lib.add(entry("b", "old")), 1);
        EXPECT_EQ(lib.add(entry("c")), 2);
        // The old b leaves position 1, c moves from 2 to 1, and the new b is appended at 2. The
        // count of three live entries further down shows that the old b was freed and not merely
        // unlinked.
        EXPECT_EQ(lib.add(entry("b", "new")), 2);
        EXPECT_EQ(namesof(lib), QStringList({"a", "c", "b"}));
        EXPECT_EQ(lib.GetOidData(2)->description, u"new");
        EXPECT_EQ(tcountedentry::alive, 3);

        EXPECT_EQ(lib.add(entry("B")), 3); // case differs: a second entry
        EXPECT_EQ(namesof(lib), QStringList({"a", "c", "b", "B"}));
    }
    // Checked after the inner block, because the library frees its remaining entries in its
    // destructor.
    EXPECT_EQ(tcountedentry::alive, 0);
}

TEST(TOidFile, GetOidDataAndDeleteOutsideTheListDoNothing)
{
    TOidFile lib;
    lib.add(entry("a"));
    lib.add(entry("b"));
    EXPECT_EQ(lib.GetOidData(-1), nullptr);
    EXPECT_EQ(lib.GetOidData(2), nullptr);
    // With two entries the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside.
    lib.Delete(-1);
    lib.Delete(2);
    EXPECT_EQ(namesof(lib), QStringList({"a", "b"}));
    lib.Delete(0);
    EXPECT_EQ(namesof(lib), QStringList({"b"}));
    // After the delete above, b has moved to index 0, so the same index now removes the last
    // entry, this time through deleteentry.
    lib.deleteentry(0);
    EXPECT_EQ(lib.count(), 0);
}

TEST(TOidFile, DeletedAndReplacedEntriesKeepPositionsAndIndexRight)
{
    tcountedentry::alive = 0;
    TOidFile lib;
    for (const char *n : {"a", "b", "c", "d", "e"})
        lib.add(entry(n));
    lib.Delete(3);                   // d
    // The index counts the list as it stands after d has gone; b is still at 1 because only later
    // positions shift.
    lib.Delete(1);                   // b
    // At this point the list is a, c, e. The old a leaves the front, c and e move to 0 and 1, and
    // the new a gets index 2.
    EXPECT_EQ(lib.add(entry("a", "2")), 2); // a replaced, appended
    EXPECT_EQ(lib.count(), 3);
    EXPECT_EQ(lib.GetOidData(2)->description, u"2");
    EXPECT_EQ(lib.GetOidData(0)->name, u"c");
    EXPECT_EQ(namesof(lib), QStringList({"c", "e", "a"}));
    lib.add(entry("e", "3"));
    // The earlier b was deleted, so this one finds nothing to replace and is appended. An index
    // still pointing at the freed entry would show up here.
    lib.add(entry("b"));
    EXPECT_EQ(namesof(lib), QStringList({"c", "a", "e", "b"}));
    EXPECT_EQ(descriptionsof(lib), QStringList({"", "2", "3", ""}));
    // Eight entries were made: five in the loop and three by later adds. Four are gone: d and b by
    // deletion, the first a and the first e by replacement.
    EXPECT_EQ(tcountedentry::alive, 4);
}

TEST(TOidFile, RenameThenAdd)
{
    // Each rename is done through `rename`, and through the field followed
    // by `reindex`: both leave the library finding entries by their new name.
    struct row {
        const char *title;
        // Takes the current name and returns the new one, so that a row can derive it from the old
        // text, as with "a" becoming "ax".
        std::function<QString(const QString &)> rename;
        QString added;
        QStringList expected; // names after the add
        QStringList descriptions;
    };
    // Each row starts from a, b, c, where only c has a description. In the last row a becomes c,
    // giving c, b, c; adding c removes the renamed entry at the front, and the surviving "c"
    // description proves that the original stayed.
    const QList<row> rows = {
        {"assign a new name, add it", [](const QString &) { return QStringLiteral("z"); }, "z",
         {"b", "c", "z"}, {"", "c", "new"}},
        {"assign a new name, add the old one", [](const QString &) { return QStringLiteral("z"); }, "a",
         {"z", "b", "c", "a"}, {"", "", "c", "new"}},
        {"replace in place", [](QString n) { return n.replace(u'a', u'y'); }, "y",
         {"b", "c", "y"}, {"", "c", "new"}},
        {"append in place", [](const QString &n) { return n + QStringLiteral("x"); }, "ax",
         {"b", "c", "ax"}, {"", "c", "new"}},
        {"rename onto a later name", [](const QString &) { return QStringLiteral("c"); }, "c",
         {"b", "c", "c"}, {"", "c", "new"}},
    };
    for (const bool throughfield : {false, true}) {
        for (const row &r : rows) {
            SCOPED_TRACE(r.title);
            SCOPED_TRACE(throughfield ? "field and reindex" : "rename");
            TOidFile lib;
            lib.add(entry("a"));
            lib.add(entry("b"));
            lib.add(entry("c", "c"));
            lib.add(entry("x")); // builds the index before the rename
            // Takes x out again, so the rows start from three entries with an index that has
            // already seen a removal.
            lib.Delete(3);
            const QString renamed = r.rename(lib.GetOidData(0)->name);
            if (throughfield) {
                lib.GetOidData(0)->name = renamed;
                lib.reindex();
            } else {
                lib.rename(0, renamed);
            }
            lib.add(entry(r.added, "new"));
            EXPECT_EQ(namesof(lib), r.expected);
            EXPECT_EQ(descriptionsof(lib), r.descriptions);
        }
    }
}

TEST(TOidFile, AssigningAWholeEntryThenReindexing)
{
    TOidFile lib;
    lib.add(entry("a"));
    lib.add(entry("b"));
    lib.add(entry("c", "c"));
    // A plain local entry that belongs to no library. Assigning from it changes the name of the
    // held entry, which keeps its position 0 and its owner.
    TOidData other;
    other.name = QStringLiteral("q");
    lib.GetOidData(0)->assign(other);
    // Assigning writes the name behind the index's back, so the index has to be rebuilt before add
    // can find the entry as q.
    lib.reindex();
    lib.add(entry("q", "new"));
    EXPECT_EQ(namesof(lib), QStringList({"b", "c", "q"}));
    EXPECT_EQ(descriptionsof(lib), QStringList({"", "c", "new"}));
}

TEST(TOidFile, RenameOutsideTheListDoesNothing)
{
    TOidFile lib;
    lib.add(entry("a"));
    // A single entry has just index 0, so -1 and 1 are the positions directly outside on either
    // side.
    lib.rename(-1, QStringLiteral("z"));
    lib.rename(1, QStringLiteral("z"));
    EXPECT_EQ(namesof(lib), QStringList({"a"}));
}

TEST(TOidFile, NameIsUsableAsText)
{
    TOidFile lib;
    TOidData *e = entry("IF-MIB|if|in octets");
    lib.add(e);
    const QStringList parts = e->name.split(u'|');
    EXPECT_EQ(parts.size(), 3);
    EXPECT_TRUE(e->name.startsWith(QStringLiteral("IF-MIB|")));
    EXPECT_TRUE(e->name == QStringLiteral("IF-MIB|if|in octets"));
    EXPECT_EQ(QStringView(e->name).left(2), u"IF");
    EXPECT_EQ(e->name[0], u'I');
    const QString copy = e->name + QStringLiteral("|x");
    EXPECT_EQ(copy.size(), e->name.size() + 2);
    QStringList list;
    list << e->name;
    EXPECT_EQ(list.first(), e->name);
    int letters = 0;
    for (QChar c : e->name)
        letters += c.isLetter();
    // Five letters in IF-MIB, two in if and eight in "in octets" make 15; the hyphen, the bars and
    // the blank do not count.
    EXPECT_EQ(letters, 15);

    // Changing the copy's name must leave the library's index alone: the add below still has to
    // find the original under its old name and replace it. That add frees the entry, so e must not
    // be used after it.
    TOidData detached = *e; // a copy belongs to no library
    detached.name = QStringLiteral("IF-MIB|if|other");
    lib.add(entry("IF-MIB|if|in octets", "replaced"));
    EXPECT_EQ(descriptionsof(lib), QStringList({"replaced"}));
}

// Random operations against a plain list that follows the rules literally:
// few names, so that most adds replace, and many names, so that the name
// index grows and entries are compacted under a large index.
TEST(TOidFile, MatchesAPlainListUnderRandomOperations)
{
    struct row {
        quint32 names;
        int steps;
    };
    for (const row &r : {row{40, 4000}, row{3000, 12000}}) {
        SCOPED_TRACE(r.names);
        checkagainstplainlist(r.names, r.steps);
        // An ASSERT in the helper returns from the helper only; without this check the second row
        // would run on after the first had failed.
        if (HasFatalFailure())
            return;
    }
}

TEST(TOidFile, RenamedDuplicateIsReplacedInLibraryOrder)
{
    TOidFile lib;
    lib.add(entry("a", "first"));
    lib.add(entry("b", "second"));
    // Position decides, not the order in which names were given: the entry at 0 goes first, then
    // the renamed one, which the second add finds at the front.
    lib.rename(1, QStringLiteral("a")); // two entries named a now
    lib.add(entry("a", "third"));
    EXPECT_EQ(descriptionsof(lib), QStringList({"second", "third"}));
    lib.add(entry("a", "fourth"));
    EXPECT_EQ(descriptionsof(lib), QStringList({"third", "fourth"}));
}

TEST(TOidFile, InsertPlacesWithoutReplacingAndAddThenReplacesTheFirst)
{
    TOidFile lib;
    lib.add(entry("a"));
    lib.add(entry("b"));
    lib.insert(1, entry("b", "inserted"));
    // Positions outside the list are clamped: 99 puts z at the end, and -3 puts y at the front,
    // moving the inserted b from 1 to 2.
    lib.insert(99, entry("z"));
    lib.insert(-3, entry("y"));
    EXPECT_EQ(namesof(lib), QStringList({"y", "a", "b", "b", "z"}));
    EXPECT_EQ(lib.GetOidData(2)->description, u"inserted");
    // Removes the b at index 2, the inserted one. The original b stays, which the descriptions
    // show, as "inserted" is gone and only "added" is left.
    lib.add(entry("b", "added"));
    EXPECT_EQ(namesof(lib), QStringList({"y", "a", "b", "z", "b"}));
    EXPECT_EQ(descriptionsof(lib), QStringList({"", "", "", "", "added"}));
}

TEST(TOidFile, AddingAnEntryTheLibraryHoldsMovesItInsteadOfFreeingIt)
{
    tcountedentry::alive = 0;
    TOidFile lib, other;
    TOidData *a = entry("a");
    lib.add(a);
    lib.add(entry("b"));
    // The entry found under this name is the very one being added. Freeing it as a replaced entry
    // would leave the library holding a dangling pointer, so it has to be moved to the end, index
    // 1.
    EXPECT_EQ(lib.add(a), 1);
    EXPECT_EQ(namesof(lib), QStringList({"b", "a"}));
    // Adding to another library takes the entry out of the first, so that it has one owner. If
    // both kept it, the two clear calls below would free it twice.
    EXPECT_EQ(other.add(a), 0);
    EXPECT_EQ(namesof(lib), QStringList({"b"}));
    EXPECT_EQ(namesof(other), QStringList({"a"}));
    EXPECT_EQ(tcountedentry::alive, 2);
    lib.clear();
    other.clear();
    EXPECT_EQ(tcountedentry::alive, 0);
}

TEST(TOidFile, SortAndFindentry)
{
    TOidFile lib;
    for (const char *n : {"b", "a|x", "B", "a"})
        lib.add(entry(n));
    lib.add(entry(QStringLiteral("\u00C4rger"), "upper"));
    lib.add(entry(QStringLiteral("\u00E4rger"), "lower"));
    lib.sort();
    // The order follows character codes, not language rules: capital B comes before small a, "a"
    // before the longer "a|x", and the two umlauts last, U+00C4 before U+00E4.
    EXPECT_EQ(namesof(lib), QStringList({"B", "a", "a|x", "b", QStringLiteral("\u00C4rger"), QStringLiteral("\u00E4rger")}));
    EXPECT_EQ(lib.findentry(QStringLiteral("A"))->name, u"a");
    ASSERT_NE(lib.findentry(QStringLiteral("\u00C4RGER")), nullptr);
    // The search ignores case, also outside ASCII, so both umlaut entries match and the later one
    // is returned. This differs from add, which compares exactly and takes the first.
    EXPECT_EQ(lib.findentry(QStringLiteral("\u00C4RGER"))->description, u"lower"); // the last one
    EXPECT_EQ(lib.findentry(QStringLiteral("none")), nullptr);
    // Sorting moves entries, so the name index must follow. The add replaces the small b and
    // appends; the capital B stays and the count remains six.
    lib.add(entry("b", "replaced"));
    EXPECT_EQ(namesof(lib).last(), u"b");
    EXPECT_EQ(lib.count(), 6);
}

TEST(TOidFile, ClearEmptiesEntriesAndLookupsButNotTheStatistics)
{
    TOidFile lib;
    lib.add(entry("a"));
    // Asking for a name that is not there creates the table, so this line is enough to give clear
    // something to remove.
    lib.Lookups.getitem(QStringLiteral("oid.a"))->SetStrings(0, QStringLiteral("1"));
    lib.importstat.addoid(QStringLiteral("a"), QStringLiteral("1"), timportstat::toidline::used);
    lib.clear();
    EXPECT_EQ(lib.count(), 0);
    EXPECT_EQ(lib.Lookups.Count(), 0);
    EXPECT_EQ(lib.importstat.usedoidlist.size(), 1);
    // The name was in use before clear; the index must have dropped it, or this add would reach
    // for an entry already freed.
    lib.add(entry("a"));
    EXPECT_EQ(lib.count(), 1);
}

TEST(TOidFile, StatusAndProgressReachTheCallbacksWhenSet)
{
    TOidFile lib;
    // No callback is set yet, and calling an empty std::function would throw, so the library has
    // to check before it calls.
    lib.status(QStringLiteral("nobody listens"));
    lib.progress(QStringLiteral("m"), QStringLiteral("s"));
    QStringList seen;
    lib.onstatus = [&](const void *sender, const QString &text) {
        EXPECT_EQ(sender, &lib);
        seen << text;
    };
    lib.onprogress = [&](const void *sender, const QString &msg, const QString &sub) {
        EXPECT_EQ(sender, &lib);
        seen << msg + u'/' + sub;
    };
    lib.status(QStringLiteral("Load: x"));
    // An empty second text is passed on as it is, which leaves the slash at the end of the
    // recorded line.
    lib.progress(QStringLiteral("IF-MIB"), QString());
    EXPECT_EQ(seen, QStringList({"Load: x", "IF-MIB/"}));
}

// --- the .oidlib file ---------------------------------------------------

TEST_F(TOidFileFile, EmptyLibraryIsExactlyTenLines)
{
    TOidFile lib;
    lib.savetofile(path("empty.oidlib"), false);
    // The bytes fix the layout: a UTF-8 byte-order mark, CR LF after each line, two blanks per
    // level with the root already indented once, text on a line of its own, and elements without
    // content in the short form.
    const QByteArray expected = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "  <oidlist>\r\n"
                                "    <system>\r\n"
                                "      <version>\r\n"
                                "        2\r\n"
                                "      </version>\r\n"
                                "    </system>\r\n"
                                "    <list/>\r\n"
                                "    <lookups/>\r\n"
                                "  </oidlist>\r\n";
    EXPECT_EQ(textfile::readBytes(path("empty.oidlib")), expected);
}

namespace {

// The library that fixtures/library.oidlib holds.
void filllibrary(TOidFile &lib)
{
    auto *e = new TOidData;
    e->name = QStringLiteral("IF-MIB|interfaces|if number");
    e->oid = QStringLiteral("1.3.6.1.2.1.2.1.0");
    e->unittype = sutCustom;
    e->indicator = QStringLiteral("if number");
    e->isunsigned = false;
    e->description = QStringLiteral("The number of network interfaces.");
    // This field is not saved. It is set so that the loading test can see it come back empty.
    e->hostalias = QStringLiteral("not in the file");
    lib.add(e);

    e = new TOidData;
    e->name = QStringLiteral("IF-MIB|if: #[1.3.6.1.2.1.2.2.1.1]|if oper status");
    e->lookupname = QStringLiteral("oid.if-mib.if.ifoperstatus");
    e->oid = QStringLiteral("1.3.6.1.2.1.2.2.1.8");
    e->typ = vmString;
    e->kind = mkTable;
    e->unittype = sutPercent;
    e->units = QStringLiteral("%");
    e->indicator = QStringLiteral("Oper Status");
    e->scale = QStringLiteral("0.5");
    e->scalemultiply = true;
    e->max = 100;
    e->usegetnext = true;
    e->description = QStringLiteral("The current state.\r\nUp & <running> \"ok\" isn't caf\u00E9");
    lib.add(e);

    e = new TOidData;
    e->name = QStringLiteral("HOST|storage|used");
    e->oid = QStringLiteral("1.3.6.1.2.1.25.2.3.1.6");
    e->typ = vmDiff;
    e->kind = mkTable;
    e->units = QStringLiteral("Bytes");
    e->indicator = QStringLiteral("used");
    // Together with the unit Bytes this is the case that loading rewrites: 1024 Bytes come back as
    // a scale of 1 in KB. Saving keeps the values set here.
    e->scale = QStringLiteral("1024");
    e->max = -5;
    e->is64bit = true;
    e->isfloat = true;
    lib.add(e);

    TZelProperty *t = lib.Lookups.getitem(QStringLiteral("oid.if-mib.if.ifoperstatus"));
    for (int i = 0; i < 3; ++i)
        t->AddRow();
    t->SetStrings(0, QStringLiteral("1"));
    t->SetDescriptions(0, QStringLiteral("up"));
    t->SetStrings(1, QStringLiteral("2"));
    t->SetDescriptions(1, QStringLiteral("down"));
    // The third row gets a value but no description, which must read back as an empty text and not
    // shift the rows.
    t->SetStrings(2, QStringLiteral("3"));
    t = lib.Lookups.getitem(QStringLiteral("oid.single"));
    t->AddRow();
    t->SetStrings(0, QStringLiteral("x"));
    // Asking creates a table without rows. The writer leaves it out, so a loaded library has two
    // tables, not three.
    lib.Lookups.getitem(QStringLiteral("oid.untouched")); // never written
}

} // namespace

TEST_F(TOidFileFile, LibraryWithEntriesAndLookupsByteForByte)
{
    TOidFile lib;
    filllibrary(lib);
    lib.savetofile(path("lib.oidlib"));
    // Covers field order, escaping and indentation in one comparison, so an intended change to the
    // format also needs a new fixture.
    EXPECT_EQ(textfile::readBytes(path("lib.oidlib")), fixture("library.oidlib"));
    EXPECT_EQ(lib.count(), 3); // saving changes nothing
}

TEST_F(TOidFileFile, FixtureReadsBackWithByteNormalisation)
{
    TOidFile lib;
    EXPECT_EQ(lib.loadfromfile(QStringLiteral(OIDLIBRARY_FIXTURES "/library.oidlib")), QString());
    TOidFile want;
    filllibrary(want);
    ASSERT_EQ(lib.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TOidData *a = lib.GetOidData(i);
        const TOidData *b = want.GetOidData(i);
        testsupport::expectsamewrittenfields(*a, *b);
        EXPECT_EQ(a->hostalias, QString());
    }
    EXPECT_EQ(lib.GetOidData(1)->units, u"%");
    EXPECT_EQ(lib.GetOidData(1)->scale, u"0.5");
    // Bytes with scale 1024 became KB with scale 1, and scalemultiply is now set although
    // filllibrary left it alone. The percent entry above keeps its unit and its scale of 0.5.
    EXPECT_EQ(lib.GetOidData(2)->units, u"KB");
    EXPECT_EQ(lib.GetOidData(2)->scale, u"1");
    EXPECT_TRUE(lib.GetOidData(2)->scalemultiply);

    // Counted before the tables are asked for by name, because asking would create a missing one
    // and hide its absence.
    ASSERT_EQ(lib.Lookups.Count(), 2);
    const TZelProperty *t = lib.Lookups.getitem(QStringLiteral("oid.if-mib.if.ifoperstatus"));
    ASSERT_EQ(t->GetRowCount(), 3);
    // Cell takes the row first and then the column; column 0 holds the strings and column 1 the
    // descriptions.
    EXPECT_EQ(t->DataList()->Cell(1, 1), u"down");
    EXPECT_EQ(t->DataList()->Cell(2, 0), u"3");
    EXPECT_EQ(t->DataList()->Cell(2, 1), QString());
    EXPECT_EQ(lib.Lookups.getitem(QStringLiteral("oid.single"))->GetStrings(0), u"x");
}

TEST_F(TOidFileFile, RefusedStarts)
{
    // These starts are turned down before parsing. Without a mark the file has to begin with
    // exactly "<?xml" in small letters; after a UTF-8 mark "<?" must follow. The UTF-16 row gives
    // its length of 12, as the zero bytes would otherwise end the text early.
    const QList<std::pair<const char *, QByteArray>> rows = {
        {"blank line first", "\r\n" + document("")},
        {"comment first", "<!-- c -->" + document("")},
        {"UTF-16 byte-order mark", QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12)},
        {"capital XML", "<?XML version=\"1.0\"?><oidlist/>"},
        {"byte-order mark without <?", "\xEF\xBB\xBF<oidlist/>"},
        {"shorter than five bytes", "<?xm"},
        {"empty file", ""},
        {"enciphered bytes", "\x01\x02\x03\x04\x05\x06"},
    };
    for (const auto &[title, bytes] : rows) {
        SCOPED_TRACE(title);
        TOidFile lib;
        // An entry and a table are put in beforehand, so a load that emptied the library before
        // looking at the file would be noticed.
        lib.add(entry("kept"));
        lib.Lookups.getitem(QStringLiteral("oid.kept"))->SetStrings(0, QStringLiteral("1"));
        // A refusal comes back as a returned text and not as an exception, and the same text
        // serves for each of these starts, even an empty file.
        EXPECT_EQ(lib.loadfromfile(write("refused.oidlib", bytes)), u"Can not open encrypted oid file.");
        EXPECT_EQ(namesof(lib), QStringList({"kept"}));
        EXPECT_EQ(lib.Lookups.Count(), 1);
    }
}

TEST_F(TOidFileFile, AcceptedStartsAndVersions)
{
    struct row {
        const char *title;
        QByteArray bytes;
        int entries;
        QString result = QString(); // what loadfromfile returns
    };
    const QByteArray one = "<entry><name>a</name></entry>";
    // The version is compared as text, so "2.0" is refused although it equals 2 as a number.
    // Element names match without regard to case, and the list must be a direct child of the root.
    const QList<row> rows = {
        {"version 2", document(one), 1},
        {"version 1", document(one, "1"), 1},
        // an unknown version is refused, so that a later save cannot write an
        // empty library over the file
        {"version 3", document(one, "3"), 0, "Unsupported oid library version \"3\"."},
        {"version 2.0", document(one, "2.0"), 0, "Unsupported oid library version \"2.0\"."},
        {"no version", "<?xml version=\"1.0\"?><oidlist><list>" + one + "</list></oidlist>", 0,
         "Unsupported oid library version \"\"."},
        {"byte-order mark", "\xEF\xBB\xBF" + document(one), 1},
        {"byte-order mark and a processing instruction", "\xEF\xBB\xBF<?pi x?>" + document(one), 1},
        {"any root name, names in capitals",
         "<?xml version=\"1.0\"?><LIBRARY><SYSTEM><Version>2</Version></SYSTEM><LIST><ENTRY><NAME>a</NAME></ENTRY></LIST></LIBRARY>", 1},
        // entries are read while parsing, yet the version decides, wherever it stands
        {"version after the list", "<?xml version=\"1.0\"?><oidlist><list>" + one + "</list><system><version>2</version></system></oidlist>", 1},
        {"version 3 after the list", "<?xml version=\"1.0\"?><oidlist><list>" + one + "</list><system><version>3</version></system></oidlist>", 0,
         "Unsupported oid library version \"3\"."},
        // only the first list counts, also an empty one
        {"empty first list", "<?xml version=\"1.0\"?><oidlist><system><version>2</version></system><LIST/><list>" + one + "</list></oidlist>", 0},
        {"second list ignored", "<?xml version=\"1.0\"?><oidlist><system><version>2</version></system><list>" + one + "</list><list><entry><name>b</name></entry></list></oidlist>", 1},
        {"list below another element", "<?xml version=\"1.0\"?><oidlist><system><version>2</version><list>" + one + "</list></system></oidlist>", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.title);
        TOidFile lib;
        EXPECT_EQ(lib.loadfromfile(write("accepted.oidlib", r.bytes)), r.result);
        EXPECT_EQ(lib.count(), r.entries);
        // GetOidData returns null for an empty library, so the name is read only where the row
        // expects entries.
        if (r.entries) {
            EXPECT_EQ(lib.GetOidData(0)->name, u"a");
        }
    }
}

TEST_F(TOidFileFile, UnknownVersionIsRefusedAndChangesNothing)
{
    TOidFile lib;
    lib.add(entry("a", "kept"));
    lib.Lookups.getitem(QStringLiteral("oid.kept"))->SetStrings(0, QStringLiteral("1"));
    const QByteArray lookups = "<lookups><oid.new><cell col=\"0\">1</cell></oid.new></lookups>";
    // The file's entry has the name of the one already held, so adding it before the version is
    // known would replace "kept". The lookups are likewise held back until the version is
    // accepted.
    const QByteArray bytes = document("<entry><name>a</name><description>new</description></entry>", "3", lookups);
    EXPECT_EQ(lib.loadfromfile(write("v3.oidlib", bytes)), u"Unsupported oid library version \"3\".");
    EXPECT_EQ(descriptionsof(lib), QStringList({"kept"}));
    ASSERT_EQ(lib.Lookups.Count(), 1);
    EXPECT_EQ(lib.Lookups.getnames(0), u"oid.kept");
}

TEST_F(TOidFileFile, EveryChildOfListIsAnEntryAndLaterDuplicatesWin)
{
    TOidFile lib;
    const QByteArray list = "<entry><name>a</name><description>first</description></entry>"
                            "<item><name>b</name></item>"
                            "<entry><NAME>a</NAME><Description>second</Description></entry>"
                            "<entry/>";
    EXPECT_EQ(lib.loadfromfile(write("list.oidlib", document(list))), QString());
    // The second a removes the first and is appended after b, then the element without children
    // adds an entry with an empty name. The item element shows that the tag of a list child is not
    // checked.
    EXPECT_EQ(namesof(lib), QStringList({"b", "a", ""}));
    EXPECT_EQ(lib.GetOidData(1)->description, u"second");
    // A missing isunsigned child leaves the flag true, which is why filllibrary has to set false
    // by hand to test the other value.
    for (const TOidData *e : lib.Data())
        EXPECT_TRUE(e->isunsigned); // no isunsigned children at all
}

TEST_F(TOidFileFile, LoadingAddsEntriesAndReplacesLookups)
{
    TOidFile lib;
    lib.add(entry("a", "old"));
    lib.add(entry("keep"));
    lib.Lookups.getitem(QStringLiteral("oid.old"))->SetStrings(0, QStringLiteral("1"));
    const QByteArray list = "<entry><name>a</name><description>new</description></entry>";
    const QByteArray lookups = "<lookups><OID.New><cell col=\"0\">1</cell><cell col=\"1\">up</cell></OID.New></lookups>";
    EXPECT_EQ(lib.loadfromfile(write("add.oidlib", document(list, "2", lookups))), QString());
    // Loaded entries go through the same rule as add: the old a leaves position 0, keep moves up,
    // and the new a is appended.
    EXPECT_EQ(namesof(lib), QStringList({"keep", "a"}));
    EXPECT_EQ(lib.GetOidData(1)->description, u"new");
    ASSERT_EQ(lib.Lookups.Count(), 1);
    // The old table is gone, and the new one is stored in small letters although the file spells
    // it OID.New.
    EXPECT_EQ(lib.Lookups.getnames(0), u"oid.new");

    for (const QByteArray &tail : {QByteArray("<lookups/>"), QByteArray()}) {
        SCOPED_TRACE(tail.isEmpty() ? "no lookups element" : "empty lookups element");
        EXPECT_EQ(lib.loadfromfile(write("nolookups.oidlib", document("", "2", tail))), QString());
        EXPECT_EQ(lib.Lookups.Count(), 0);
        // Puts a table back, so that the second pass, whose file has no lookups element, also
        // starts with something to remove.
        lib.Lookups.getitem(QStringLiteral("oid.again"))->SetStrings(0, QStringLiteral("1"));
    }
    EXPECT_EQ(lib.count(), 2);
}

TEST_F(TOidFileFile, TextsSurviveEscapesAndCrLfButNotOuterBlanksOrLoneBreaks)
{
    // The three texts are the value in memory, its form in the file and the value after loading.
    // They differ where the format loses something.
    struct row {
        QString stored, written, read;
    };
    // A CR LF pair is written as one character reference and comes back whole. Lone breaks go out
    // unchanged, but on reading a lone LF vanishes, and a CR with the blanks after it becomes one
    // blank.
    const QList<row> rows = {
        {"a\r\nb & <c> \"d\" 'e'", "a&#x0d;b &amp; &lt;c&gt; &quot;d&quot; 'e'", "a\r\nb & <c> \"d\" 'e'"},
        {"ends in blanks   ", "ends in blanks   ", "ends in blanks"},
        {"  \tstarts with blanks", "  \tstarts with blanks", "starts with blanks"},
        {"lone\nLF", "lone\nLF", "loneLF"},
        {"lone\rCR", "lone\rCR", "lone CR"},
        {"CR then\r   blanks", "CR then\r   blanks", "CR then blanks"},
        {"&amp; stays", "&amp;amp; stays", "&amp; stays"},
        {"tab\there, control\x01character", "tab\there, control\x01character", "tab\there, control\x01character"},
        // A NUL would make the file unreadable; it is the one character left out.
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"), "nulinside", "nulinside"},
        {QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"), QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"),
         QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80")},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.stored.toStdString());
        TOidFile lib;
        lib.add(entry("e", r.stored));
        lib.savetofile(path("text.oidlib"));
        const QByteArray bytes = textfile::readBytes(path("text.oidlib"));
        // Ten blanks are the indentation of text inside a field of an entry. As the text shares
        // its line with this indentation, the reader strips outer blanks and cannot tell those
        // that belonged to the value.
        EXPECT_TRUE(bytes.contains("          " + r.written.toUtf8() + "\r\n")) << bytes.toStdString();
        TOidFile back;
        EXPECT_EQ(back.loadfromfile(path("text.oidlib")), QString());
        ASSERT_EQ(back.count(), 1);
        EXPECT_EQ(back.GetOidData(0)->description, r.read);
    }
}

TEST_F(TOidFileFile, SaveAndLoadOfAManyEntryLibrary)
{
    TOidFile lib;
    for (int i = 0; i < 3000; ++i) {
        auto *e = new TOidData;
        e->name = QStringLiteral("M|G%1|n%2").arg(i % 17).arg(i);
        e->oid = QStringLiteral("1.3.6.1.4.1.%1.0").arg(i);
        e->unittype = sutCustom;
        lib.add(e);
    }
    // Leaves 2999 entries, so the file is written from a library with a removed position in the
    // middle.
    lib.Delete(10);
    lib.savetofile(path("many.oidlib"));
    TOidFile back;
    // Entry 20 has this name, since 20 % 17 is 3. The file's version must replace it, while
    // "other" stays and moves to the front.
    back.add(entry("M|G3|n20", "replaced by the file"));
    back.add(entry("other"));
    EXPECT_EQ(back.loadfromfile(path("many.oidlib")), QString());
    // 2999 entries from the file plus "other" make 3000.
    ASSERT_EQ(back.count(), 3000);
    EXPECT_EQ(back.GetOidData(0)->name, u"other");
    EXPECT_EQ(namesof(back).mid(1), namesof(lib));
    // One position lost through the deletion and one gained through "other" cancel out, so entries
    // after the tenth stand at the index equal to their number.
    EXPECT_EQ(back.GetOidData(2999)->oid, u"1.3.6.1.4.1.2999.0");
}

TEST_F(TOidFileFile, UnreadableAndMalformedFilesRaiseAndChangeNothing)
{
    TOidFile lib;
    lib.add(entry("kept"));
    // A file that cannot be read raises an error, unlike a refused start or version, which is
    // reported in the returned text.
    EXPECT_THROW(lib.loadfromfile(path("missing.oidlib")), textfile::efileerror);
    const QString bad = write("bad.oidlib", "<?xml version=\"1.0\"?>\r\n<oidlist><list><entry></list></oidlist>");
    try {
        lib.loadfromfile(bad);
        // Reached when the load does not throw; it ends the test with a failure, so the catch
        // block cannot be skipped unnoticed.
        FAIL() << "no error raised";
    } catch (const exmlerror &e) {
        EXPECT_EQ(e.filename(), bad);
        EXPECT_TRUE(e.message().contains(bad)) << e.message().toStdString();
    }
    EXPECT_EQ(namesof(lib), QStringList({"kept"}));
}

TEST_F(TOidFileFile, EncryptedSaveWritesNothing)
{
    const QString target = write("old.oidlib", "old content");
    TOidFile lib;
    lib.add(entry("a"));
    // With true as the second argument the call returns without an error and leaves the target as
    // it was; the second save shows that no new file appears either.
    lib.savetofile(target, true);
    EXPECT_EQ(textfile::readBytes(target), "old content");
    lib.savetofile(path("new.oidlib"), true);
    EXPECT_FALSE(QFile::exists(path("new.oidlib")));
}

TEST_F(TOidFileFile, FailedSaveKeepsTheOldFile)
{
    // A name of 255 bytes exists, but the temporary file beside it, whose name
    // is longer, cannot be made: the save fails before the target is touched.
    const long namemax = pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    // A different limit, or -1 when the system gives none, would not bring about the failure this
    // test relies on, so it is skipped.
    if (namemax != 255)
        GTEST_SKIP() << "file names here are not limited to 255 bytes";
    const QString target = path(QString(255, u'n'));
    {
        // The inner block closes the file, so the old content is on disk before the save is tried.
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly))
            GTEST_SKIP() << "this file system does not take 255-byte names";
        f.write("old content");
    }
    TOidFile lib;
    lib.add(entry("a"));
    EXPECT_THROW(lib.savetofile(target), textfile::efileerror);
    EXPECT_EQ(textfile::readBytes(target), "old content");
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also raise the count above one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(TOidFile, InsertAllPutsEachItemAtItsPositionInTheResult)
{
    TOidFile lib;
    for (const char *n : {"a", "b", "c", "d"})
        lib.insert(lib.count(), entry(QString::fromLatin1(n)));
    lib.Delete(1); // a removed entry's slot is not compacted yet
    // Positions refer to the finished list, not to the one before the call. From a, c, d the
    // result has first at 0, between at 2 and last at 5, with the old entries filling 1, 3 and 4;
    // 99 is cut back to the end, index 6.
    lib.insertall({{0, entry("first")}, {2, entry("between")}, {5, entry("last")}, {99, entry("clamped")}});
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(namesof(lib), (QStringList{"first", "a", "between", "c", "d", "last", "clamped"}));
    // The name index follows: add replaces under the new names.
    lib.add(entry("between", "again"));
    EXPECT_EQ(namesof(lib), (QStringList{"first", "a", "c", "d", "last", "clamped", "between"}));
}

TEST(TOidFile, TakeAllMovesEntriesAndTablesAndEmptiesTheSource)
{
    TOidFile from, to;
    from.add(entry("x"));
    from.add(entry("y"));
    from.Lookups.getitem(QStringLiteral("t"))->AddRow();
    to.add(entry("old"));
    // The target's own entry "old" is dropped, not merged, and the tables move along with the
    // entries.
    to.takeall(from);
    EXPECT_EQ(namesof(to), (QStringList{"x", "y"}));
    EXPECT_EQ(to.Lookups.IndexOf(QStringLiteral("t")), 0);
    EXPECT_EQ(from.count(), 0);
    EXPECT_EQ(from.Lookups.Count(), 0);
    // The entries belong to the new holder: add replaces them there.
    to.add(entry("x", "new"));
    EXPECT_EQ(namesof(to), (QStringList{"y", "x"}));
    // Adding to the source again shows that its index kept nothing of the entries it gave away.
    from.add(entry("z")); // the emptied library is usable
    EXPECT_EQ(namesof(from), QStringList{"z"});
}
