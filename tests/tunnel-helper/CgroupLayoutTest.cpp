/*
 * Feeds mountinfo and /proc cgroup texts to CgroupLayout and compares the paths it derives. The
 * tests follow the order of use: find the cgroup2 mount, read a process's own cgroup, choose a
 * child of it, then turn mount and cgroup into a directory and a name for nft. In the case tables
 * an empty path or directory stands for a failure.
 */
#include <gtest/gtest.h>

#include "CgroupLayout.h"

using velqor::helper::CgroupLayout;

namespace {

// /proc/self/mountinfo of a Debian 12 desktop: cgroup2 alone at /sys/fs/cgroup.
const QByteArray kUnified =
    "22 28 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "26 22 0:23 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 "
    "rw,nsdelegate,memory_recursiveprot\n"
    "28 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n";

// A hybrid host (this project's CI among them): v1 controllers beside cgroup2
// at /sys/fs/cgroup/unified.
const QByteArray kHybrid =
    "30 22 0:26 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "31 30 0:27 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "32 30 0:28 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "40 30 0:36 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

// The tmpfs at /sys/fs/cgroup and the v1 controller below it must not be taken for a cgroup2
// mount.
const QByteArray kLegacyOnly =
    "30 22 0:26 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "31 30 0:27 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// The \040 is an octal escape for a space, so the error is expected to say /run/my cgroup. The
// source field is none, so only the filesystem type tells that this is cgroup2.
const QByteArray kElsewhere = "40 22 0:36 / /run/my\\040cgroup rw,relatime - cgroup2 none rw\n";

}  // namespace

// A mount outside /sys/fs/cgroup does not end the search: with kElsewhere ahead of kHybrid the
// result is /sys/fs/cgroup/unified and the error stays empty. It is reported only when no other
// mount fits.
TEST(CgroupLayout, FindsTheCgroup2MountNftCanName) {
    struct Case {
        const char* name;
        QByteArray mountinfo;
        QString mountPoint;  // empty: none
        QString error;
    } cases[] = {
        {"unified", kUnified, "/sys/fs/cgroup", {}},
        {"hybrid", kHybrid, "/sys/fs/cgroup/unified", {}},
        {"v1 only", kLegacyOnly, {}, "no cgroup2 hierarchy is mounted"},
        {"nothing", {}, {}, "no cgroup2 hierarchy is mounted"},
        {"elsewhere",
         kElsewhere,
         {},
         "cgroup2 is mounted at /run/my cgroup, outside /sys/fs/cgroup, where nftables "
         "cannot name its cgroups"},
        {"elsewhere first", kElsewhere + kHybrid, "/sys/fs/cgroup/unified", {}},
    };
    for (const auto& c : cases) {
        QString error;
        const auto mount = CgroupLayout::cgroup2Mount(c.mountinfo, &error);
        // No mount compares as an empty string, so this line checks the found and the failed cases
        // alike.
        EXPECT_EQ(mount ? mount->mountPoint : QString(), c.mountPoint) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        if (mount) {
            // These texts mount the whole hierarchy; a mount that shows only a subtree is covered
            // by the naming test below.
            EXPECT_EQ(mount->root, "/") << c.name;
        }
    }
}

// Only the line that begins with 0:: belongs to cgroup2, and it counts even when v1 lines precede
// it. A path marked as deleted, one without a leading slash and a text without such a line are
// errors.
TEST(CgroupLayout, ReadsTheProcessCgroup2Path) {
    struct Case {
        QByteArray procCgroup;
        QString path;  // empty: an error
    } cases[] = {
        {"0::/user.slice/user-1000.slice/session-2.scope\n",
         "/user.slice/user-1000.slice/session-2.scope"},
        {"9:name=systemd:/\n4:memory:/process_api/cf57\n1:cpu:/\n0::/\n", "/"},
        {"12:pids:/user.slice\n1:name=systemd:/user.slice\n", {}},
        {"0::/gone (deleted)\n", {}},
        {"0::relative\n", {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        QString error;
        const auto path = CgroupLayout::processCgroup(c.procCgroup, &error);
        EXPECT_EQ(path.value_or(QString()), c.path) << c.procCgroup.toStdString();
        // Exactly one of the two is present: a path with no error, or an error with no path.
        EXPECT_EQ(error.isEmpty(), path.has_value()) << c.procCgroup.toStdString();
    }
}

// The child's name is velqor- followed by the given number. The root needs its own case, because
// appending "/velqor-42" to "/" would double the slash.
TEST(CgroupLayout, KeepsTheAppInAChildOfItsOwnCgroup) {
    EXPECT_EQ(CgroupLayout::coreCgroup("/", 42), "/velqor-42");
    EXPECT_EQ(CgroupLayout::coreCgroup("/user.slice/app.scope", 42),
              "/user.slice/app.scope/velqor-42");
    // Already there (a helper that ended without cleaning up): that one again.
    EXPECT_EQ(CgroupLayout::coreCgroup("/user.slice/app.scope/velqor-42", 42),
              "/user.slice/app.scope/velqor-42");
    // Only the name with the same number is reused; velqor-41 is an ordinary parent, so velqor-42
    // goes below it.
    EXPECT_EQ(CgroupLayout::coreCgroup("/user.slice/velqor-41", 42),
              "/user.slice/velqor-41/velqor-42");
}

// The nft path is the directory without /sys/fs/cgroup/, while the level counts the parts of the
// cgroup's own path. For the hybrid /a/velqor-7 the nft path has three parts but the level is 2;
// in the mounted subtree the nft path is the single part velqor-7 but the level is 3.
TEST(CgroupLayout, NamesTheCgroupAsNftResolvesItInBothLayouts) {
    const auto unified = *CgroupLayout::cgroup2Mount(kUnified, nullptr);
    const auto hybrid = *CgroupLayout::cgroup2Mount(kHybrid, nullptr);
    // The mount point shows /machine.slice/box.scope as its top, so that prefix is dropped to get
    // the directory, and a cgroup outside it has no directory at all.
    const CgroupLayout::Mount subtree{"/sys/fs/cgroup", "/machine.slice/box.scope"};
    struct Case {
        const char* name;
        CgroupLayout::Mount mount;
        QString cgroup;
        QString directory;  // empty: an error
        QString nftPath;
        int level;
    } cases[] = {
        {"unified, at the root", unified, "/velqor-7", "/sys/fs/cgroup/velqor-7", "velqor-7", 1},
        {"unified, in a scope", unified, "/user.slice/u-1000.slice/app.scope/velqor-7",
         "/sys/fs/cgroup/user.slice/u-1000.slice/app.scope/velqor-7",
         "user.slice/u-1000.slice/app.scope/velqor-7", 4},
        // nft looks under /sys/fs/cgroup; the level counts in the hierarchy.
        {"hybrid", hybrid, "/velqor-7", "/sys/fs/cgroup/unified/velqor-7", "unified/velqor-7", 1},
        {"hybrid, deeper", hybrid, "/a/velqor-7", "/sys/fs/cgroup/unified/a/velqor-7",
         "unified/a/velqor-7", 2},
        {"a mounted subtree", subtree, "/machine.slice/box.scope/velqor-7",
         "/sys/fs/cgroup/velqor-7", "velqor-7", 3},
        {"outside the mounted subtree", subtree, "/user.slice/velqor-7", {}, {}, 0},
        {"a quote in the name", unified, "/a\"b/velqor-7", {}, {}, 0},
        {"the root itself", unified, "/", {}, {}, 0},
    };
    for (const auto& c : cases) {
        QString error;
        const auto place = CgroupLayout::place(c.mount, c.cgroup, &error);
        ASSERT_EQ(place.has_value(), !c.directory.isEmpty())
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(error.isEmpty(), place.has_value()) << c.name;
        if (place) {
            EXPECT_EQ(place->directory, c.directory) << c.name;
            EXPECT_EQ(place->nftName.path, c.nftPath) << c.name;
            EXPECT_EQ(place->nftName.level, c.level) << c.name;
        }
    }
}

// A backslash and three octal digits make one character: \040 is a space, \011 a tab.
TEST(CgroupLayout, UndoesMountinfoEscapes) {
    EXPECT_EQ(CgroupLayout::unescape("/run/a\\040b\\011c"), "/run/a b\tc");
    // Two digits are too few and 9 is not octal, so both texts stay exactly as written.
    EXPECT_EQ(CgroupLayout::unescape("/trailing\\04"), "/trailing\\04");
    EXPECT_EQ(CgroupLayout::unescape("/not\\999octal"), "/not\\999octal");
}
