/*
 * Maps numeric ids to constant UTF-8 texts. LoadResString walks the table from the start, returns
 * the first entry whose id matches, and falls through to an empty string when none does.
 */
#include "kaxStringTable.h"

#include <cstring>

namespace {

struct StringEntry {
    unsigned id;
    char const *text;
};

// Sorted by id. The texts are UTF-8; their words are the kernel's own.
constexpr StringEntry kStrings[] = {
    {1, "명령"},
    {2, "논리값"},
    {3, "RGBA Color"},
    {4, "딕셔너리"},
    {6, "폰트"},
    {8, "라이트"},
    {9, "리스트"},
    {10, "Material"},
    {11, "4D matrix"},
    {12, "수치"},
    {13, "2D 벡터"},
    {14, "위치 벡터"},
    {15, "Quaternion"},
    {16, "문자열"},
    {18, "4D 수"},
    {19, "3D 벡터"},
    {20, "파일 프로텍트를 해제하지 못했습니다."},
    {22, "시점 행렬"},
    {23, "그림자 행렬"},
    {24, "주시점"},
    {25, "Compose선 표시"},
    {26, "결합선 표시"},
    {27, "공유선 표시"},
    {28, "그리드 표시"},
    {29, "글로벌축 표시"},
    {30, "로컬축 표시"},
    {31, "시야 중심 표시"},
    {32, "Fog 표시"},
    {33, "Fog 시작 위치"},
    {34, "Fog 종료 위치"},
    {35, "Fog 농도"},
    {36, "Fog 컬러"},
    {37, "Fog 힌트"},
    {38, "Near"},
    {39, "Far"},
    {40, "시점 고정빛"},
    {41, "환경 고정빛"},
    {42, "상부 배경색"},
    {43, "하부 배경색"},
    {44, "MS PGothic"},
    {45, "관계선 표시"},
    {46, "올바르지 않은 데이터입니다.\n안전한 형상으로 가공했습니다."},
    {47, "오류"},
    {48, "루트 요소가 닫히기 전에 파일이 끝났습니다.\n일부만 읽었습니다."},
};

} // namespace

StrPtr LoadResString(unsigned id)
{
    // The resource loader read into a 1024-byte buffer: longer texts would be cut to 1023 bytes.
    constexpr std::size_t kBuffer = 1024;
    for (auto const &e : kStrings) {
        if (e.id != id)
            continue;
        // The length is in bytes, not characters: the two syllables of entry 1 count as 6. A text
        // of 1023 bytes is still returned whole.
        std::size_t n = std::strlen(e.text);
        if (n < kBuffer)
            return StrPtr(e.text);
        StrPtr cut(static_cast<unsigned>(kBuffer));
        cut.StrNCat(e.text, kBuffer - 1);
        return cut;
    }
    return StrPtr("");
}
