#pragma once
// The per-user base folders of this operating system: where settings and where
// data of an application belong (XDG base directories on Linux).

#include <string>

namespace Ruvex::UseCase::Platform {

// $HOME, else the home folder of the user's account entry.
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else the home folder's ".config".
std::string ConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else the home folder's ".local/share".
std::string DataHome();

}  // namespace Ruvex::UseCase::Platform
