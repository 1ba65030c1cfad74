#pragma once
// Folders as the prefix of their files' paths.

#include <QString>

// The folder with a separator at its end: "/" is added unless it ends with
// "/" or "\" already ("" gives "/").
inline QString withseparator(const QString &folder)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// withseparator, except that "" (the current folder) stays "".
inline QString asprefix(const QString &folder)
{
    return folder.isEmpty() ? folder : withseparator(folder);
}
