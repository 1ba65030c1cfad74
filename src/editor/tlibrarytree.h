#pragma once
// The library as a tree of Agent / Group / Name nodes, built from the entries
// in library order. A model without widgets: the window's tree view shows it,
// tests and benchmarks use it directly. The tree is rebuilt, never edited node
// by node.

#include <QAbstractItemModel>
#include <QString>
#include <QStringView>
#include <vector>

class TOidData;
class TOidFile;

namespace oidwright {

// Longest Agent, Group or Name text taken from an entry's name.
inline constexpr qsizetype maxnamepart = 1024;

// An entry's name split into the three tree texts.
struct TNameParts {
    QString agent;
    QString group;
    QString name;
};

// Splits at the first and second "|": no "|" gives the whole name three
// times, one "|" gives its second part as Group and Name; each part is cut
// to maxnamepart characters.
TNameParts splitname(QStringView fullname);

// A node's place in the tree: 0 Agent, 1 Group, 2 Name.
enum TNodeLevel { nlAgent = 0, nlGroup = 1, nlName = 2 };

// Check box of a node in partial selection mode.
enum TNodeCheck : unsigned char { ncNone, ncUnchecked, ncChecked };

class TLibraryTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // A node number: 0..nodecount()-1 in tree order (depth first, top to
    // bottom); -1 is no node.
    using TNode = int;

    explicit TLibraryTreeModel(QObject *parent = nullptr);
    ~TLibraryTreeModel() override;

    // Replaces all nodes with those of `lib` (consecutive equal texts share a
    // node; see splitname). The model is reset once, whatever the size.
    void build(const TOidFile &lib);
    // Removes all nodes.
    void clear();

    int nodecount() const { return int(fnodes.size()); }
    int namecount() const { return fnamecount; }   // Name nodes of the last build
    int groupcount() const { return fgroupcount; } // Group nodes of the last build

    QString text(TNode node) const { return fnodes[node].text; }
    TNodeLevel level(TNode node) const { return TNodeLevel(fnodes[node].level); }
    TNode parentnode(TNode node) const { return fnodes[node].parent; }
    int childcount(TNode node) const { return int(fnodes[node].children.size()); }
    TNode child(TNode node, int row) const { return fnodes[node].children[row]; }
    // Top-level (Agent) nodes in order.
    const std::vector<TNode> &toplevel() const { return ftop; }
    // The entry a Name node carries; nullptr for Agent and Group nodes.
    TOidData *entry(TNode node) const { return fnodes[node].entry; }
    // The first node in tree order that carries `e`, or -1.
    TNode findentry(const TOidData *e) const;
    // The node's text preceded by each ancestor's text and "|".
    QString path(TNode node) const;

    QModelIndex indexof(TNode node) const;
    static TNode nodeof(const QModelIndex &index);

    // Partial selection: the node's check box.
    TNodeCheck checkstate(TNode node) const { return TNodeCheck(fnodes[node].check); }
    // Gives every node the same box (ncNone removes all boxes).
    void setallchecks(TNodeCheck state);
    // Gives the node and every descendant the state (CheckSubtree).
    void checksubtree(TNode node, TNodeCheck state);
    // Nodes without children, and those of them that are checked.
    int leafcount() const;
    int checkedleafcount() const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The user ticked or unticked a node's box (the subtree follows it).
    void checkboxclicked(int node);

private:
    struct tnode {
        QString text;
        TOidData *entry = nullptr;
        std::vector<int> children;
        int parent = -1;
        int row = 0;
        unsigned char level = 0;
        unsigned char check = ncNone;
    };
    int addnode(int parent, QString text, TOidData *e, unsigned char level);
    void emitchecks();

    std::vector<tnode> fnodes;
    std::vector<int> ftop;
    int fnamecount = 0;
    int fgroupcount = 0;
};

} // namespace oidwright
