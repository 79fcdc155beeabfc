#pragma once

#include <QtGlobal>

class TThread;

// What each editor window adds to the editor frame: its block's load, store, defaults and live write.
// The frame calls them from the buttons, the test timer and the defaults mode.
class BlockEditor
{
public:
    // Block into widgets, through the widgets' setters so the editor's own slots run.
    virtual void load() = 0;
    // Widgets into block. False when the editor refuses the values (it has told the user why); then
    // nothing is saved or sent and the window stays open.
    virtual bool store() = 0;
    // The block's default values into the block; the frame loads them afterwards.
    virtual void defaults() = 0;
    // Sends the changed values to the controller; pending holds the change ids collected since the
    // last write (all bits for a test button that sends at once). Editors without a live write keep this.
    virtual void liveWrite(TThread &thread, quint32 pending)
    {
        Q_UNUSED(thread);
        Q_UNUSED(pending);
    }

protected:
    ~BlockEditor() = default;
};
