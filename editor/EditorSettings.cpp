/*
 * Keeps the shared settings in a function-local static, built on first call.
 */
#include "EditorSettings.h"

EditorSettings &GetEditorSettings()
{
    static EditorSettings settings;
    return settings;
}
