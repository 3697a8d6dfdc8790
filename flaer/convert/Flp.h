#pragma once

#include "as/support/ASTuning.h"

#include <set>
#include <string>
#include <vector>

class CInterface;
struct FileFailure;

namespace AS2 {
class Definition;
class OopInfo;
}

namespace Tavro {

// The project file and the ActionScript 2 class files written beside a document:
// for folder D and document name B.fla, D/B.flp lists B.fla and every class file,
// and a class a.b.C goes to D/B_as/a/b/C.as. Every file is written whole under a
// temporary name and then renamed.
class Flp {
public:
    Flp(const AS::Tuning& tuning, CInterface* messages) : m_Tuning(tuning), m_Messages(messages) {}

    // True when the project and every class file were written; each failure is a
    // warning and the writer goes on with the next file, unless the disk is full.
    bool Save(const AS2::OopInfo& classes, const std::string& dir, const std::string& flaName);

    // Writes one class file; its path relative to the folder ("/B_as/a/b/C.as"), or
    // empty when it could not be written.
    std::string SaveAS2(const AS2::Definition* definition);
    // Makes the folder D + `relative` when it is not there (taking one that another
    // job makes at the same time); no link below D is followed.
    bool HireLocalPath(const std::string& relative);

    // The class files that the project file of the document `flaName` in `dir` lists
    // now, as paths relative to `dir` ("/B_as/a/b/C.as"); only ".as" paths inside the
    // class folder count. Read before a conversion replaces the document.
    static std::vector<std::string> ListedClassFiles(const std::string& dir, const std::string& flaName);
    // Once the document has been replaced: removes the class files of `listed` that
    // this save did not write again, the folders they leave empty, and, when this save
    // wrote no project, the project file of the replaced document. Only regular files
    // are removed, reached without following a link; files that no project listed are
    // left alone; what cannot be removed is a warning.
    void RemoveLeftovers(const std::string& dir, const std::string& flaName, const std::vector<std::string>& listed);

    // After a Save that failed: the files it could not write, by their full paths,
    // and how many class files it did not try once the disk was full.
    const std::vector<std::string>& NotWritten() const { return m_NotWritten; }
    std::size_t NotTried() const { return m_NotTried; }
    // Removes what the last Save wrote (the class files, the folders they leave
    // empty, the project file), for a job that ends without its document.
    void RemoveWritten();

private:
    // Says, once, that the disk is full: no class file is tried after it.
    void SayWhy(const FileFailure& failure, bool classesFollow);
    // A file name for the class not used by an earlier class of this save.
    std::string UniqueFileName(const std::string& folder, const std::string& className);

    AS::Tuning m_Tuning;
    CInterface* m_Messages;
    std::string m_Dir;
    std::string m_BaseName;
    std::set<std::string> m_Written;   // relative paths of the class files of this save
    bool m_Saved = false;               // a project file was written by this object
    bool m_ProjectWritten = false;      // the last Save wrote its project file
    bool m_FolderMade = false;          // the class folder was not there before the last Save
    std::vector<std::string> m_NotWritten;
    std::size_t m_NotTried = 0;
    bool m_Success = true;
    bool m_DiskFull = false;            // said once; no class file is tried after it
    std::vector<std::string> m_FailedFolders;   // relative paths of folders that could not be made
};

} // namespace Tavro
