#pragma once
// The HTML page that shows a saved scene file through the viewer control: a fixed template with
// the scene's file name put in. The names are escaped for HTML, so a name with '&', '<' or a
// quote cannot break the page or add markup to it.
#include <string>

enum class HtmlExportResult { Written, NoScenePath, WriteFailed };

// The page text for a scene file name (no folder); lines end with a line feed.
std::string BuildHtmlPage(std::string const &fileName);
// The page's path for a scene path: its last three characters replaced by "html".
std::string HtmlPathFor(std::string const &scenePath);
// The file name of a path: the part after its last '\' or '/'.
std::string FileNameOf(std::string const &path);
// Writes the page next to the scene file; the page replaces an old one only when whole.
HtmlExportResult WriteHtmlPage(std::string const &scenePath);
// The viewer control's class identifier as the page names it.
extern char const kViewerControlClassId[];
