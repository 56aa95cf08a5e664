// The help page: shown maximized in the browser object
// ("InternetExplorer.Application") over COM, else opened by the shell.
#pragma once

#include <string>

namespace zorth {

// Shows `page`, a file's full path; false when neither way showed it.
bool ShowHelpPage(const std::wstring& page);

}  // namespace zorth
