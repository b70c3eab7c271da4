#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// A directory this process cannot write into while the object lives. The tests run as root,
// whom permissions do not stop, so the process then also acts as the unprivileged user
// "nobody" (effective ids only, so that it can become root again).
class ReadOnlyDirectory
{
public:
    explicit ReadOnlyDirectory(const QString& path) : path(path.toLocal8Bit())
    {
        ::chmod(this->path.constData(), 0555);
        if (::geteuid() == 0)
        {
            dropped = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
            active = dropped;
        }
        else
        {
            active = true;
        }
    }
    ~ReadOnlyDirectory()
    {
        if (dropped)
        {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
        ::chmod(path.constData(), 0755);
    }
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

    // False when the process could not give up its rights.
    bool isActive() const { return active; }

private:
    static constexpr uid_t nobody = 65534;
    QByteArray path;
    bool dropped = false;
    bool active = false;
};
