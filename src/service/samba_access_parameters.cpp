/*
 * Holds the fixed table of Samba parameters that bear on who reaches a share's data and as which
 * account, each with a short reason in words, and hands it out read-only. The names must match
 * testparm's printing exactly, because they are looked up as keys in a parsed testparm view. The
 * accompanying test checks each name against testparm's defaults and checks that no reason is
 * empty.
 */
#include "service/samba_access_parameters.h"

#include <array>

namespace brindle::fileserver {

namespace {

// The element type and count are deduced from the initialisers, so adding a parameter takes one
// more line. Callers walking the span see the entries in this order. Names are written in lower
// case with spaces, the way testparm prints them.
constexpr std::array kAccessParameters{
    AccessParameter{"path", "which folder the share serves"},
    AccessParameter{"available", "whether the share is served at all"},
    AccessParameter{"valid users", "who may connect"},
    AccessParameter{"invalid users", "who may never connect"},
    AccessParameter{"read list", "who is held to reading"},
    AccessParameter{"write list", "who may write"},
    AccessParameter{"read only", "whether anybody not in the write list may write"},
    AccessParameter{"admin users", "who works on the share as root"},
    AccessParameter{"force user", "the account every connection works as on disk"},
    AccessParameter{"force group", "the group every connection works as on disk"},
    AccessParameter{"guest ok", "whether guests may connect"},
    AccessParameter{"guest only", "whether every connection is the guest"},
    AccessParameter{"guest account", "the account guests work as on disk"},
    AccessParameter{"map to guest", "which failed logins become the guest"},
    AccessParameter{"null passwords", "whether an account with an empty password may log in"},
    AccessParameter{"username map", "client names mapped onto other accounts"},
    AccessParameter{"username map script", "client names mapped onto other accounts by a program"},
    AccessParameter{"hosts allow", "which clients may connect"},
    AccessParameter{"hosts deny", "which clients may not connect"},
    AccessParameter{"browseable", "whether the share is listed to clients"},
    AccessParameter{"vfs objects", "the VFS modules between the client and the disk"},
    AccessParameter{"create mask", "the permission bits new files may get"},
    AccessParameter{"directory mask", "the permission bits new folders may get"},
    AccessParameter{"force create mode", "permission bits every new file gets"},
    AccessParameter{"force directory mode", "permission bits every new folder gets"},
    AccessParameter{"inherit acls", "whether new files take the folder's default ACL entries"},
    AccessParameter{"inherit permissions", "whether new files take the folder's permission bits"},
    AccessParameter{"inherit owner", "who owns new files"},
    AccessParameter{"nt acl support", "whether clients read and change ACLs as Windows ACLs"},
    AccessParameter{"acl group control", "whether members of the owning group may change permissions"},
    AccessParameter{"acl map full control", "how full control maps onto ACL entries"},
    AccessParameter{"acl check permissions", "whether Samba checks permissions before a delete"},
    AccessParameter{"acl allow execute always", "whether every file may be run"},
    AccessParameter{"dos filemode", "whether any writer may change a file's permissions"},
    AccessParameter{"map acl inherit", "whether inheritance flags of Windows ACLs are kept"},
    AccessParameter{"force unknown acl user", "whether ACL entries of unknown accounts are mapped"},
    AccessParameter{"follow symlinks", "whether links lead clients out of the folder"},
    AccessParameter{"wide links", "whether links lead clients outside the share"},
    AccessParameter{"allow insecure wide links", "whether wide links hold together with unix extensions"},
    AccessParameter{"veto files", "files nobody may reach"},
    AccessParameter{"msdfs root", "whether the share holds redirections to other servers"},
    AccessParameter{"msdfs proxy", "the share redirected to another server"},
    AccessParameter{"config file", "another file read in place of smb.conf"},
};

}  // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole run and
// callers need not copy it.
std::span<const AccessParameter> accessParameters() { return kAccessParameters; }

}  // namespace brindle::fileserver
