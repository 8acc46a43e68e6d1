// Files as the tests see them: whole contents as bytes and the lines in them.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Folder of the running test program.
std::wstring ExeFolder();

// A new, empty folder in the temporary folder, named after tag and the running test.
std::wstring FreshFolder(const std::wstring& tag);
// Names of the entries in the folder, sorted.
std::vector<std::wstring> FileNames(const std::wstring& folder);
// Removes the folder and the files in it, read-only ones included.
void RemoveFolder(const std::wstring& folder);

// The whole file ("" when it cannot be read); the file may be open elsewhere.
std::string ReadBytes(const std::wstring& path);
// Replaces the file's content.
void WriteBytes(const std::wstring& path, const std::string& bytes);

// Lines without their CR LF; a last line not ended by CR LF is kept, marked "<no CR LF>".
std::vector<std::string> CrLfLines(const std::string& bytes);
// Only the lines that are ended by CR LF: what a writer has finished so far.
std::vector<std::string> CompleteLines(const std::wstring& path);

}  // namespace testsupport
