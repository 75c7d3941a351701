#include "kaxWindow.h"

#include "kaxSimpleSceneBox.h"

bool kaxWindow::SetWindowHandle(void *hwnd)
{
    if (!hwnd)
        return false;
    m_hwnd = hwnd;
    return true;
}

void kaxWindow::GetWindowRect(kaxRect &rect) const
{
    rect = kaxRect();
}

void kaxWindow::Draw(void *)
{
}

kaxSimpleSceneBox *kaxWindow::SetScene(kaxSimpleSceneBox *scene)
{
    kaxSimpleSceneBox *old = m_scene;
    m_scene = scene;
    if (scene)
        scene->SetWindow(this);
    return old;
}
