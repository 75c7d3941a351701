/*
 * Looks up interface texts by numeric id in one constant table compiled into the program.
 * EditorString finds a single text by binary search, while EditorStringTable hands out the whole
 * array with its length, which LulospinResources.cpp registers as string resources. Both read the
 * same array, so an edited text changes for both. The entries must stay in ascending id order,
 * because the search relies on it and nothing checks it at run time.
 */
#include "EditorStrings.h"

#include <algorithm>
#include <iterator>

namespace {

using Entry = EditorStringEntry;

// Sorted by id.
constexpr Entry kStrings[] = {
    {IDS_DOCUMENT, "Lulospin\n\nVEGA1s\n\n\nVEGA1st.Document\nVEGA1s Document"},
    {IDS_SCALE, "스케일"},
    {IDS_SCALE_INPUT, "수치입력..."},
    {IDS_SCALE_50, "50%"},
    {IDS_SCALE_75, "75%"},
    {IDS_SCALE_150, "150%"},
    {IDS_SCALE_200, "200%"},
    {IDS_SHAPE, "형상"},
    {IDS_SHAPE_CUBE, "정육면체"},
    {IDS_SHAPE_CONE, "원뿔"},
    {IDS_SHAPE_SQUARE, "정사각형"},
    {IDS_SHAPE_TRIANGLE, "정삼각형"},
    {IDS_SHAPE_PRISM, "육각기둥"},
    {IDS_SHAPE_CYLINDER, "원기둥"},
    {IDS_SHAPE_SPHERE, "구"},
    {IDS_SHAPE_FILE, "파일"},
    {IDS_SHAPE_IMPORT, "Import..."},
    {IDS_SHAPE_EXPORT, "Export..."},
    {IDS_MATERIAL, "Material..."},
    {IDS_TEXTURE_LOAD, "Texture File 읽어오기"},
    {IDS_TEXTURE_REMOVE, "Texture 삭제"},
    {IDS_EDIT, "편집"},
    {IDS_AXIS_SIDETURN, "옮겨 놓기"},
    {IDS_AXIS_CENTER, "형상 중심을 원점으로 하기"},
    {IDS_ASK_SAVE, "현재 Scene을 저장하시겠습니까?"},
    {IDS_NEW_SCENE, "Scene 새로 만들기"},
    {IDS_OPEN_SCENE, "Scene 열기"},
    {IDS_SAVE_AS_TITLE, "Scene을 다른 이름으로 저장"},
    {IDS_LOAD_FAILED, "파일에 오류가 있거나 미대응하는 심볼이 포함되어 있습니다."},
    {IDS_NOT_SCENE_BOX, "Scene Box가 아닙니다."},
    {IDS_IMPORT_STOPPED, "형상의 Import는 중지되었습니다."},
    {IDS_LOCAL_AXIS, "로컬축"},
    {IDS_APP_TITLE, "Lulospin"},
    {IDS_OK, "OK"},
    {IDS_CLOSE, "닫기"},
    {IDS_ERROR, "오류"},
    {IDS_LOAD_BUTTON, "읽어오기"},
    {IDS_SAVE_BUTTON, "저장"},
    {IDS_READ_ONLY, "\n읽기 전용 파일입니다.다른 이름을 지정해주세요"},
    {IDS_SAVE_ERROR, "저장 오류"},
    {IDS_EXPORT_TITLE, "형상의 Export"},
    {IDS_EXPORT_BUTTON, "Export"},
    {IDS_FILE_DAMAGED, "파일이 손상되어 있을 가능성이 있습니다."},
    {IDS_IMPORT_BUTTON, "Import"},
    {IDS_IMPORT_TITLE, "형상의 Import"},
    {IDS_OPEN_BUTTON, "열기"},
    {IDS_HTML_TITLE, "Scene의 HTML출력"},
    {IDS_HTML_NOT_SAVED, "현재 Scene이 저장되지 않습니다. 처리를 중단합니다."},
    {IDS_HTML_EXISTS, "Scene과 동일한 HTML File이 이미 있습니다. 덮어쓰시겠습니까?"},
    {IDS_START_NO_INSTALL, "Application Error (Error Code : sxstrt001)"},
    {IDS_START_NO_SCENE, "Application Error(Error Code : sxstrt002)"},
    {IDS_START_DAMAGED, "파일이 손상되어 있는 가능성이 있습니다."},
    {IDS_HELP_FAILED, "\n도움말 문서를 열 수 없습니다."},
    {IDS_HTML_ASK,
     "HTML출력을 수행하는 경우, 현재 Scene이 저장되어 있을 필요가 있습니다.\n"
     " 새로 Scene을 저장해서 HTML출력을 수행하는 경우는 [예]를\n"
     "이미 저정되어 있는 Scene의 HTML출력을 수행하는 경우는 [아니오]를 선택해 주세요.\n"
     "*HTML파일은 Scene File(kac file)이 저장되어 있는 Folder에 생성됩니다."},
    {IDS_SAVE_FAILED, "Scene을 저장하지 못했습니다. 이전 파일은 그대로 남아 있습니다."},
    {IDS_EXPORT_FAILED, "형상의 Export에 실패했습니다."},
    {IDS_HTML_FAILED, "HTML File을 만들지 못했습니다."},
    {IDS_TEXTURE_NAME_FAILED, "Texture를 등록하지 못했습니다."},
    {IDS_FILE_NOT_FOUND, "\n파일을 찾을 수 없습니다."},
    {IDS_IMPORT_NO_FILTER, "이 형식의 파일을 읽는 Import 필터가 없습니다."},
    {IDS_IMPORT_CANNOT_OPEN, "파일을 찾을 수 없거나 열 수 없습니다."},
    {IDS_IMPORT_EMPTY, "파일이 비어 있습니다."},
    {IDS_IMPORT_NOT_READABLE, "파일의 내용을 읽을 수 없습니다. 지원하지 않는 형식이거나 손상된 파일입니다."},
    {IDS_IMPORT_NO_GEOMETRY, "파일에 Import할 수 있는 형상이 없습니다."},
    {IDS_IMPORT_IN_PART, "파일에 오류가 있어 일부만 읽었습니다. 읽은 부분을 Import했습니다."},
    {IDS_IMPORT_WRZ, "\".wrz\" 이름의 파일은 읽지 않습니다. VRML은 이름에 \".wrl\"이 있는 파일만 읽습니다.\n"
                     "gzip으로 압축된 VRML 파일이면 이름을 \"*.wrl.gz\"로 바꾸어 주십시오."},
    {IDS_SAVE_FAILED_NEW, "Scene을 저장하지 못했습니다."},
};

} // namespace

// The answer points to constant data that lives for the whole run, so a caller may keep it and
// must not free it. As it is never null, it can be appended to a std::string directly, as
// ShowHelpFailed does.
char const *EditorString(unsigned id)
{
    auto const *end = std::end(kStrings);
    // Stops at the first entry whose id is not below the one asked for. With an entry out of
    // order, the search could miss texts that are present.
    auto const *it = std::lower_bound(std::begin(kStrings), end, id,
                                      [](Entry const &e, unsigned key) { return e.id < key; });
    // An absent id stops at the next higher entry: 226 lands on IDS_SHAPE, 5120, and the id
    // comparison turns that into the empty string. An id above the last entry lands on end, which
    // has to be tested first because it must not be dereferenced.
    return it != end && it->id == id ? it->text : "";
}

EditorStringEntry const *EditorStringTable(unsigned &count)
{
    // The length comes from the array itself, so a new entry needs no second edit here.
    count = static_cast<unsigned>(std::size(kStrings));
    return kStrings;
}
