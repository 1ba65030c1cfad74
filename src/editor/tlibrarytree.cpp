/*
 * Keeps the tree as a flat vector of nodes, where a node's position is its number, its model
 * index's internal id and its place in depth-first order. One pass over the entries builds it,
 * comparing each name with the one before; paths, searches and check box changes then work on the
 * numbers. Check boxes live in the nodes, so a rebuild drops them. Entry pointers belong to the
 * library, so the tree must be rebuilt or cleared before deleted entries are used through it.
 */
#include "editor/tlibrarytree.h"

#include "oidlibrary/toidfile.h"

namespace oidwright {

// The build splits names by the same rules on views, so a change here must be made there too. Bars
// after the second stay in the name: "a|b|c|d" gives a, b and "c|d".
TNameParts splitname(QStringView fullname)
{
    const auto cut = [](QStringView part) { return part.left(maxnamepart).toString(); };
    const qsizetype first = fullname.indexOf(u'|');
    if (first < 0) {
        QString whole = cut(fullname);
        return {whole, whole, whole};
    }
    TNameParts parts;
    parts.agent = cut(fullname.left(first));
    const QStringView rest = fullname.mid(first + 1);
    const qsizetype second = rest.indexOf(u'|');
    if (second < 0) {
        parts.group = cut(rest);
        parts.name = parts.group;
    } else {
        parts.group = cut(rest.left(second));
        parts.name = cut(rest.mid(second + 1));
    }
    return parts;
}

TLibraryTreeModel::TLibraryTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

TLibraryTreeModel::~TLibraryTreeModel() = default;

// Takes the parent by number because growing the vector can move the nodes. A node must be added
// before its parent's next sibling, or the depth-first order that checksubtree relies on breaks.
int TLibraryTreeModel::addnode(int parent, QString text, TOidData *e, unsigned char level)
{
    const int id = int(fnodes.size());
    tnode &n = fnodes.emplace_back();
    n.text = std::move(text);
    n.entry = e;
    n.parent = parent;
    n.level = level;
    // Fetched after the append, since the append could move the parent's node and its list.
    std::vector<int> &siblings = parent < 0 ? ftop : fnodes[parent].children;
    n.row = int(siblings.size());
    siblings.push_back(id);
    return id;
}

// "A|G|N", "A|G|M" and "A|H|N" give A=0, G=1, N=2, M=3, H=4, N=5. Only neighbours are compared, so
// an agent that returns after another one gets a second node.
void TLibraryTreeModel::build(const TOidFile &lib)
{
    beginResetModel();
    fnodes.clear();
    ftop.clear();
    fnamecount = 0;
    fgroupcount = 0;
    const QList<TOidData *> &entries = lib.Data();
    fnodes.reserve(size_t(entries.size()) + 64);
    int agentnode = -1;
    int groupnode = -1;
    // Views of the previous entry's texts; the nodes hold the copies.
    QStringView prevagent, prevgroup, prevname;
    // A null view equals an empty text: without this flag a first entry "|x" would seem to have
    // its agent already, and its group would land at the top level.
    bool first = true;
    for (TOidData *e : entries) {
        const QStringView full(e->name);
        // Split without copying; only texts that become nodes are copied.
        QStringView agent, group, name;
        const qsizetype p1 = full.indexOf(u'|');
        if (p1 < 0) {
            agent = group = name = full;
        } else {
            agent = full.left(p1);
            const QStringView rest = full.mid(p1 + 1);
            const qsizetype p2 = rest.indexOf(u'|');
            if (p2 < 0) {
                group = name = rest;
            } else {
                group = rest.left(p2);
                name = rest.mid(p2 + 1);
            }
        }
        agent = agent.left(maxnamepart);
        group = group.left(maxnamepart);
        name = name.left(maxnamepart);

        bool newagent = false, newgroup = false;
        if (first || agent != prevagent) {
            agentnode = addnode(-1, agent.toString(), nullptr, nlAgent);
            newagent = true;
        }
        // A new parent forces a new child even when the text repeats: "B|G|N" after "A|G|N" gets
        // its own G and N.
        if (newagent || group != prevgroup) {
            groupnode = addnode(agentnode, group.toString(), nullptr, nlGroup);
            ++fgroupcount;
            newgroup = true;
        }
        // An entry whose three parts repeat those before it gets no node. The node keeps the first
        // entry, and findentry returns -1 for the later one.
        if (newgroup || name != prevname) {
            addnode(groupnode, name.toString(), e, nlName);
            ++fnamecount;
        }
        prevagent = agent;
        prevgroup = group;
        prevname = name;
        first = false;
    }
    endResetModel();
}

void TLibraryTreeModel::clear()
{
    beginResetModel();
    fnodes.clear();
    ftop.clear();
    fnamecount = 0;
    fgroupcount = 0;
    endResetModel();
}

TLibraryTreeModel::TNode TLibraryTreeModel::findentry(const TOidData *e) const
{
    // Agent and Group nodes carry a null entry, so a null search would otherwise match node 0.
    if (!e)
        return -1;
    for (int i = 0; i < nodecount(); ++i)
        if (fnodes[size_t(i)].entry == e)
            return i;
    return -1;
}

QString TLibraryTreeModel::path(TNode node) const
{
    QString p = fnodes[node].text;
    for (int a = fnodes[node].parent; a >= 0; a = fnodes[a].parent)
        p = fnodes[a].text + u'|' + p;
    return p;
}

// A node of -1 gives the invalid index, which is how parent() reports that an Agent has no parent.
QModelIndex TLibraryTreeModel::indexof(TNode node) const
{
    if (node < 0 || node >= nodecount())
        return {};
    return createIndex(fnodes[node].row, 0, quintptr(node));
}

TLibraryTreeModel::TNode TLibraryTreeModel::nodeof(const QModelIndex &index)
{
    return index.isValid() ? int(index.internalId()) : -1;
}

void TLibraryTreeModel::emitchecks()
{
    if (fnodes.empty())
        return;
    // One notice for the whole tree: the view repaints the visible rows only.
    const QList<int> roles{Qt::CheckStateRole};
    emit dataChanged(indexof(0), indexof(0), roles);
    // A dataChanged range must lie under one parent, so each group of siblings needs its own
    // signal.
    for (const tnode &n : fnodes)
        if (!n.children.empty()) {
            const int firstchild = n.children.front();
            const int lastchild = n.children.back();
            emit dataChanged(indexof(firstchild), indexof(lastchild), roles);
        }
    emit dataChanged(indexof(ftop.front()), indexof(ftop.back()), roles);
}

void TLibraryTreeModel::setallchecks(TNodeCheck state)
{
    for (tnode &n : fnodes)
        n.check = state;
    emitchecks();
}

// With levels 0 1 2 2 1 for nodes 0 to 4, a call for node 1 also sets 2 and 3 and stops at 4,
// whose level is not deeper. Ancestors keep their boxes.
void TLibraryTreeModel::checksubtree(TNode node, TNodeCheck state)
{
    // Node numbers are in tree order, so a subtree is the run of nodes after
    // the node up to the next one that is not its descendant.
    fnodes[node].check = state;
    const unsigned char lvl = fnodes[node].level;
    int last = node;
    for (int i = node + 1; i < nodecount() && fnodes[size_t(i)].level > lvl; ++i) {
        fnodes[size_t(i)].check = state;
        last = i;
    }
    const QList<int> roles{Qt::CheckStateRole};
    emit dataChanged(indexof(node), indexof(node), roles);
    for (int i = node; i <= last; ++i)
        if (!fnodes[size_t(i)].children.empty())
            emit dataChanged(indexof(fnodes[size_t(i)].children.front()),
                             indexof(fnodes[size_t(i)].children.back()), roles);
}

// The build gives each Agent a Group and each Group a Name, so the leaves are the Name nodes.
int TLibraryTreeModel::leafcount() const
{
    int n = 0;
    for (const tnode &x : fnodes)
        n += x.children.empty() ? 1 : 0;
    return n;
}

int TLibraryTreeModel::checkedleafcount() const
{
    int n = 0;
    for (const tnode &x : fnodes)
        n += (x.children.empty() && x.check == ncChecked) ? 1 : 0;
    return n;
}

QModelIndex TLibraryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const std::vector<int> &siblings = parent.isValid() ? fnodes[nodeof(parent)].children : ftop;
    if (row >= int(siblings.size()))
        return {};
    return createIndex(row, 0, quintptr(siblings[size_t(row)]));
}

QModelIndex TLibraryTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexof(fnodes[nodeof(child)].parent);
}

int TLibraryTreeModel::rowCount(const QModelIndex &parent) const
{
    // Children hang on column 0 only; the root's invalid index has column -1 and passes.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? fnodes[nodeof(parent)].children.size() : ftop.size());
}

int TLibraryTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TLibraryTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant TLibraryTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const tnode &n = fnodes[nodeof(index)];
    switch (role) {
    case Qt::DisplayRole:
        return n.text;
    case Qt::CheckStateRole:
        // Returning no value makes the view draw no box, where an unchecked value would draw an
        // empty one.
        if (n.check == ncNone)
            return {};
        return n.check == ncChecked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool TLibraryTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const TNode node = nodeof(index);
    if (fnodes[node].check == ncNone)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    checksubtree(node, checked ? ncChecked : ncUnchecked);
    // Sent after the subtree is updated, so a receiver that counts checked leaves sees the new
    // state. Direct calls of checksubtree or setallchecks do not send it.
    emit checkboxclicked(node);
    return true;
}

Qt::ItemFlags TLibraryTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (fnodes[nodeof(index)].check != ncNone)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace oidwright
