// Packaged text resources by name, the way the game asks for them: "Levels/0001" reads
// <assets>/Levels/0001.txt. Names are fixed by the game; anything that would leave the assets folder is
// refused. A folder may ship as one pack instead (<assets>/Levels.pack, see ResourcePack): it is read
// from there when the folder itself is absent.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class Resources {
public:
    // The text of "<root>/<name>.txt", or nothing when it is absent or the name is refused.
    // A leading UTF-8 byte-order mark is dropped so JSON readers see the text itself.
    static std::optional<std::string> LoadText(const std::string& name);
    // The size in bytes of "<root>/<name>.txt" without reading it, or nothing when it is absent, so a
    // caller can refuse a file that is far too large before it is read.
    static std::optional<size_t> Size(const std::string& name);

    // The names of the text resources directly in folder `folder` ("Levels" gives "0000", "0001", ...),
    // in no particular order; none when the folder is absent or the name is refused.
    static std::vector<std::string> Names(const std::string& folder);

    // Whether `name` stays inside the root: relative, no "..", no backslash, no NUL, not empty.
    static bool IsSafeName(const std::string& name);

    // Reads from `dir` instead of the packaged assets (tests, tools); an empty path restores the default.
    static void SetRoot(const std::string& dir);
    static std::string Root();
};
