#pragma once

class QDialog;
class QMessageBox;
class QString;
class QWidget;

// Window managers cut a title that is wider than its window. These make a dialog wide enough for its
// title beside the window icon and the close button, which is all a dialog's title bar carries.
class TitleFit
{
public:
    // The width a window needs for its title, estimated with the window's own font in bold, as title
    // bars draw it.
    static int width(const QWidget *window);
    // A fixed-size dialog keeps its height and grows in width when its title needs it.
    static void apply(QDialog *dialog);
    // A message box lays itself out anew when shown: the width goes into its layout.
    static void apply(QMessageBox *box);
};
