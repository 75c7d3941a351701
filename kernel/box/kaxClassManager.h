#pragma once
// The catalogue of box classes in plug-in libraries: every library below the box-library folder
// whose version block names a "ClassName", found without loading it; sub-folders are categories.
// A library is loaded the first time a box of its class or one of its resources is asked for.
// Only one manager of the process can be initialised at a time. The manager also holds the
// box-name map read from the install folder.
#include "StrPtr.h"
#include "katArray.h"
#include "katRecord.h"
#include "katSmartPointer.h"
#include "windows.h"

class kaxCoreKernel;
class kaxDLL;
class kaxSimpleBox;

class kaxClassManager {
public:
    using ClassRecord = katRecord<NCRegularStrPtr, kaxDLL *>;
    // A folder level: sub-folder name to its own CategoryRecord (owned), class name to null.
    using CategoryRecord = katRecord<NCRegularStrPtr, void *>;
    using NameMap = katRecord<StrPtr, StrPtr>;

    kaxClassManager();
    virtual ~kaxClassManager();
    kaxClassManager(kaxClassManager const &) = delete;
    kaxClassManager &operator=(kaxClassManager const &) = delete;

    // Catalogues the libraries below the folder; false while another manager is initialised or
    // when the folder cannot be listed.
    bool Initialize(StrPtr const &folder);
    bool IsInitialized() const { return m_initialized; }

    // A new box of the class (the name compared without regard to case); null when not
    // initialised, for "SimpleBox", for an unknown class or when the library makes none.
    kaxSimpleBox *CreateInstance(StrPtr const &className, kaxCoreKernel const *kernel);
    katSmartPointer<katArray<NCRegularStrPtr>> GetClassNames() const;
    unsigned int GetClassCount() const { return m_classes.GetLength(); }
    ClassRecord const &RefClassCatalogue() const { return m_classes; }
    CategoryRecord const &RefCategoryCatalogue() const { return m_categories; }

    HBITMAP GetBMPResource(StrPtr const &className, unsigned int id);
    bool GetSTRResource(StrPtr const &className, StrPtr &text, unsigned int id);
    bool GetSTRVersion(StrPtr const &className, StrPtr &text, StrPtr const &valueName);
    void *GetProcAdress(StrPtr const &className, StrPtr const &exportName);

    // Reads "\BOXLIB\_boxname.txt" below the install folder into the box-name map; always true.
    bool create_boxname_map();
    // The first key (in key order) whose value equals the text exactly; empty without a match.
    StrPtr val_to_key(StrPtr const &value) const;
    NameMap const &RefBoxNameMap() const { return m_names; }
    // Parses box-name map text into the map (items "key=value" each followed by ',').
    void parse_boxname_map(char const *text, unsigned long length);

protected:
    bool DirectorySearch(StrPtr const &folder, CategoryRecord *record);
    bool RegistToClassRecord(StrPtr const &path, CategoryRecord *record);
    void FreeCategory(CategoryRecord *record);
    bool GetClassNameFromVersionInfo(StrPtr const &path, StrPtr &className);
    // The file's version block (new[]'d bytes, owned by the caller) or null.
    void *GetDllInfo(StrPtr const &path);
    // The text of a value of the block's string table; empty when absent.
    StrPtr QueryDllInfo(void *block, StrPtr const &valueName);

private:
    // The library of a catalogued class, or null (unknown or built in).
    kaxDLL *find_library(StrPtr const &className) const;

    static bool _locked;

    ClassRecord m_classes;
    CategoryRecord m_categories;
    NameMap m_names;
    bool m_initialized = false;
};
