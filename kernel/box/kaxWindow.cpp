/*
 * Frames the platform window's operations into one paint: Draw attaches, draws the scene through a
 * temporary drawing context, swaps and detaches.
 */
#include "kaxWindow.h"

#include "kaxDraw.h"
#include "kaxSimpleSceneBox.h"

bool kaxWindow::Attach(void *dc, bool painting)
{
    bool const before = m_painting;
    m_painting = painting;
    if (onAttach(dc, painting))
        return true;
    m_painting = before;
    return false;
}

bool kaxWindow::Detach()
{
    bool const ok = onDetach();
    m_painting = false;
    return ok;
}

void kaxWindow::Draw(void *dc)
{
    if (!m_scene)
        return;
    if (!Attach(dc, true)) {
        m_painting = false;
        return;
    }
    {
        // The block ends the drawing context's life before the buffers are swapped and the window
        // is detached.
        kaxDraw draw(this);
        draw.SetKernel(m_kernel);
        draw.Draw();
    }
    Swap();
    Detach();
}

kaxSimpleSceneBox *kaxWindow::SetScene(kaxSimpleSceneBox *scene)
{
    kaxSimpleSceneBox *old = m_scene;
    m_scene = scene;
    if (scene)
        scene->SetWindow(this);
    return old;
}
