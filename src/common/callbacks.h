#pragma once
// Status and progress channels shared by the reader, the library and the
// import: each is bound to a receiver by the code that sets it.

#include <QString>
#include <functional>

// (sender, status text)
using tonstatus = std::function<void(const void *sender, const QString &text)>;
// (sender, message, detail)
using tonprogress = std::function<void(const void *sender, const QString &msg, const QString &detail)>;

// The progress message of work that counts its steps, its detail saying
// which ("raw counter 3/9"); any other message names a module being sought.
inline constexpr QStringView counterProgress = u"counterprog";
