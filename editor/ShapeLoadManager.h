#pragma once
// The shape filters of the editor: shared libraries below the install folder's Lib/IO that name
// their file patterns ("FilterExtension") and dialog text ("FilterDescription") in their version
// block and export "LoadShape", "LoadVRML", "LoadBox" and "SaveShape". The manager keeps the
// table of filters, builds file-dialog filters from it and calls a library with a kernel
// serializer on the chosen file. Libraries load on first use and stay loaded until the manager
// goes.
#include <string>

#include "StrPtr.h"
#include "katArray.h"
#include "katRecord.h"

class kaxCoreKernel;
class kaxDLL;
class kaxSerializer;
class kaxShape;
class kaxSimpleBox;

class ShapeLoadManager {
public:
    // The library exports, called with the caller removing the arguments.
    using LoadShapeFunc = kaxShape *(*)(kaxSerializer &serializer, int flag);
    using LoadBoxesFunc = katArray<kaxSimpleBox *> *(*)(kaxSerializer &serializer, int flag);
    using SaveShapeFunc = bool (*)(kaxShape *shape, kaxSerializer &serializer);

    ShapeLoadManager();
    virtual ~ShapeLoadManager();
    ShapeLoadManager(ShapeLoadManager const &) = delete;
    ShapeLoadManager &operator=(ShapeLoadManager const &) = delete;

    // Keeps the kernel and scans the folder; true when the folder could be searched.
    bool Initialize(kaxCoreKernel *kernel, StrPtr const &folder);
    // Registers every library below the folder, depth first. Links are followed only while they
    // stay inside the folder, and a folder reached twice is not scanned again.
    bool ScanFolder(StrPtr const &folder);
    // Registers one library; false when it is not a filter or its extensions are claimed already.
    bool RegisterLibrary(StrPtr const &path);

    bool IsInitialized() const { return m_initialized; }
    // Whether the filter at the index (of the description table) can save, or load, a shape.
    bool HasEntry(unsigned index, bool save);
    // A file-dialog filter of every filter that can save (or load) a shape.
    StrPtr GetFilterString(bool save);

    // A new shape read by the filter of the path's extension (the caller owns it); null when no
    // filter serves it, the file cannot be opened or the filter read nothing or failed.
    kaxShape *LoadShapeFile(StrPtr const &path);
    // Why the last LoadShapeFile gave nothing, or that it gave a shape from a file it read only in
    // part, as far as the manager or the filter knows (a filter tells through its optional
    // "LoadProblem" export, and in its reader's words, naming the line, through "LoadProblemText").
    enum class LoadProblem { None, NoFilter, CannotOpen, Empty, NotReadable, NoGeometry, Unknown, InPart };
    LoadProblem LastLoadProblem() const { return m_lastProblem; }
    std::string const &LastLoadProblemText() const { return m_lastProblemText; }
    katArray<kaxSimpleBox *> LoadVRMLFile(StrPtr const &path);
    katArray<kaxSimpleBox *> LoadBoxFile(StrPtr const &path);
    // Writes the shape through the filter of the path's extension into a new file beside the
    // target, which replaces the target only when the filter succeeded.
    bool SaveShapeFile(kaxShape *shape, StrPtr const &path);

    // Tables, for the dialogs and for tests.
    katRecord<NCRegularStrPtr, NCRegularStrPtr> const &RefExtensionTable() const { return m_extensions; }
    katRecord<NCRegularStrPtr, NCRegularStrPtr> const &RefDescriptionTable() const { return m_descriptions; }

    // The extension of a path: the text after its last '.', not looking at the first character.
    static StrPtr PathExtension(StrPtr const &path);

private:
    kaxDLL *library_for(StrPtr const &path);
    void *export_for(StrPtr const &path, char const *name);
    katArray<kaxSimpleBox *> load_boxes(StrPtr const &path, char const *name);

    kaxCoreKernel *m_kernel = nullptr;
    katRecord<NCRegularStrPtr, NCRegularStrPtr> m_extensions;
    katRecord<NCRegularStrPtr, NCRegularStrPtr> m_descriptions;
    katRecord<NCRegularStrPtr, kaxDLL *> m_libraries;
    bool m_initialized = false;
    LoadProblem m_lastProblem = LoadProblem::None;
    std::string m_lastProblemText;
};
