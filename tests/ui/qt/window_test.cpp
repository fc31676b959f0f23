// The window driven as a person would: real widgets, the real file dialog and message box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "testing/temp_files.h"
#include "text/unicode.h"
#include "ui/model/pure/form_layout.h"
#include "ui/model/pure/log_text.h"
#include "ui/qt/error_display.h"
#include "ui/qt/image_file_dialog.h"
#include "ui/qt/mainunit.h"
#include "ui/qt/memo_log.h"
#include "ui/qt/wrapping_button.h"

namespace quorvex {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

const std::string Greeting(GreetingLine);
const std::string ResultLine = "CRC test value for \"123456789\": 31C3 (Expected: 31C3)";
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// Runs Action on each modal window that opens while the watch lives, from a timer that fires
// inside the window's own modal loop.
class ModalWatch {
  public:
    explicit ModalWatch(std::function<void(QWidget&)> Action) {
        Timer_.setInterval(10);
        QObject::connect(&Timer_, &QTimer::timeout, [this, Action] {
            QWidget* Modal = QApplication::activeModalWidget();
            if (Modal == nullptr || !Modal->isVisible() || Modal == Handled_) {
                return;
            }
            Handled_ = Modal;
            Action(*Modal);
        });
        Timer_.start();
    }

  private:
    QTimer Timer_;
    QPointer<QWidget> Handled_;
};

// Confirms the file dialog with a typed file name.
std::function<void(QWidget&)> ConfirmFileName(const std::string& Path) {
    return [Path](QWidget& Modal) {
        // Typed once the folder has been listed, as a person would: a listing that arrives
        // later selects the offered file and overwrites the name box.
        auto* View = Modal.findChild<QListView*>("listView");
        EXPECT_TRUE(
            QTest::qWaitFor([View] { return View->model()->rowCount(View->rootIndex()) > 0; }));
        QTest::qWait(20);
        auto* NameEdit = dynamic_cast<QFileDialog&>(Modal).findChild<QLineEdit*>("fileNameEdit");
        NameEdit->setText(QString::fromStdString(Path));
        QTest::keyClick(NameEdit, Qt::Key_Return);
    };
}

// Types Path into the dialog's name box key by key, as a person would, and presses Enter in the
// completion list that typing opens. The dialog shows Path's folder already, so the list has
// its entries at hand.
std::function<void(QWidget&)> TypeFileName(const std::string& Path) {
    return [Path](QWidget& Modal) {
        auto* View = Modal.findChild<QListView*>("listView");
        EXPECT_TRUE(
            QTest::qWaitFor([View] { return View->model()->rowCount(View->rootIndex()) > 0; }));
        QTest::qWait(20);
        auto* NameEdit = Modal.findChild<QLineEdit*>("fileNameEdit");
        NameEdit->setFocus();
        NameEdit->clear();
        QTest::keyClicks(NameEdit, QString::fromStdString(Path));
        QWidget* Completions = NameEdit->completer()->popup();
        EXPECT_TRUE(QTest::qWaitFor([Completions] { return Completions->isVisible(); }));
        // Enter reaches the list when it is open; without it, the name box, so that the dialog
        // closes either way.
        QWidget* Open = QApplication::activePopupWidget();
        QTest::keyClick(Open != nullptr ? Open : NameEdit, Qt::Key_Return);
    };
}

// Drags Files onto Target and drops them there, as a file manager does; true when the drag was
// accepted.
bool DropOn(QWidget* Target, const QList<QUrl>& Files) {
    QMimeData Data;
    Data.setUrls(Files);
    const QPoint Where = Target->rect().center();
    QDragEnterEvent Enter(Where, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Enter);
    if (!Enter.isAccepted()) {
        return false;
    }
    QDropEvent Drop(QPointF(Where), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Drop);
    return Drop.isAccepted();
}

QUrl FileUrl(const std::string& LocalName) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(LocalName)));
}

std::vector<std::string> Lines(const std::string& CrLfText) {
    std::vector<std::string> Result;
    std::size_t Start = 0;
    for (std::size_t End; (End = CrLfText.find("\r\n", Start)) != std::string::npos;
         Start = End + 2) {
        Result.push_back(CrLfText.substr(Start, End - Start));
    }
    if (Start < CrLfText.size()) {
        Result.push_back(CrLfText.substr(Start));
    }
    return Result;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartDirectory = std::filesystem::current_path();
        std::filesystem::current_path(WorkDir.Path());
        ::setenv("LC_ALL", "C.UTF-8", 1);
        Form.show();
        QApplication::setActiveWindow(&Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }
    void TearDown() override { std::filesystem::current_path(StartDirectory); }

    // The window's controls, found by the names that the stored layout gives them.
    template <typename Control = QWidget>
    Control* Find(const char* Name) const {
        auto* Found = Form.findChild<Control*>(Name);
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("LogMemo"); }
    ImageFileDialog* Dialog() const { return Find<ImageFileDialog>("OpenDialog"); }
    void Click(const char* Button) const { Click(Find(Button)); }
    static void Click(QWidget* Button) { QTest::mouseClick(Button, Qt::LeftButton); }

    std::string LogUtf8() const { return Utf16ToUtf8(LogText(*Memo())); }
    std::vector<std::string> LogLines() const { return Lines(LogUtf8()); }
    // A line appended as the window's log appends the lines of a check.
    void Log(const std::string& Msg) const { MemoLog(*Memo()).LogMessage(Msg); }

    std::filesystem::path StartDirectory;
    TempDir WorkDir;
    TMainForm Form;
};

TEST_F(WindowTest, MatchesTheStoredLayout) {
    EXPECT_EQ(Form.windowTitle().toStdString(), MainFormCaption);
    EXPECT_EQ(Form.size(), QSize(MainFormClientWidth, MainFormClientHeight));
    EXPECT_FALSE(Form.windowIcon().isNull());
    for (const ControlSpec& Spec : MainFormControls) {
        SCOPED_TRACE(std::string(Spec.Name));
        auto* Control = Form.findChild<QWidget*>(QString::fromUtf8(Spec.Name.data()));
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(Control->geometry(),
                  QRect(Spec.Bounds.Left, Spec.Bounds.Top, Spec.Bounds.Width, Spec.Bounds.Height));
        EXPECT_EQ(Control->font().families().value(0).toStdString(), FontFace);
        EXPECT_EQ(Control->font().pixelSize(), Spec.Font.PixelHeight);
        EXPECT_EQ(Control->font().bold(), Spec.Font.Bold);
        EXPECT_EQ(Control->font().italic(), Spec.Font.Italic);
        if (Spec.Kind == ControlKind::PushButton) {
            auto& Button = dynamic_cast<WrappingButton&>(*Control);
            EXPECT_EQ(Button.Caption().toStdString(), Spec.Caption);
            // The caption does not fit on one line at this size and has to wrap.
            const QLabel& Label = Button.CaptionLabel();
            EXPECT_TRUE(Label.wordWrap());
            EXPECT_GT(Label.heightForWidth(Label.width()), Label.fontMetrics().lineSpacing());
        }
    }
    EXPECT_EQ(LogUtf8(), InitialLogText);
    EXPECT_FALSE(Memo()->isReadOnly());
    EXPECT_EQ(Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Focus starts on "Check and fix CRC"; Tab walks the stored tab order, memo included.
    const std::vector<QWidget*> TabOrder{Find("OpenFileButton"), Find("TestCRCButton"), Memo(),
                                         Find("btnSaveMemo"), Find("OpenFileButton")};
    EXPECT_EQ(QApplication::focusWidget(), TabOrder.front());
    for (std::size_t I = 1; I < TabOrder.size(); ++I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), TabOrder[I]) << "tab " << I;
    }

    // No control follows a resize.
    Form.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(Memo()->geometry(), QRect(8, 136, 608, 297));
    EXPECT_EQ(Find("TestCRCButton")->geometry(), QRect(424, 24, 169, 97));
}

TEST_F(WindowTest, SelfTestTwiceAppendsFourLines) {
    Click("TestCRCButton");
    Click("TestCRCButton");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Greeting, "", ResultLine, "", ResultLine}));
    EXPECT_TRUE(LogUtf8().ends_with("\r\n"));
    EXPECT_TRUE(Memo()->textCursor().atEnd());
}

TEST_F(WindowTest, SaveWritesTheLogInTheLocalesCharacterSet) {
    struct Case {
        const char* Locale;
        std::string Bytes;
    };
    const std::string Start = Greeting + "\r\n";
    const Case Cases[] = {{"C.UTF-8", std::string(Utf8Mark) + Start}, {"C", Start}};
    for (const Case& C : Cases) {
        ::setenv("LC_ALL", C.Locale, 1);
        Click("btnSaveMemo");
        EXPECT_EQ(ReadBytes("log.txt"), C.Bytes) << C.Locale;
    }
    EXPECT_EQ(ReadBytes("log.txt").size(), 71u);

    // A character that the set cannot take becomes its replacement character.
    Log("File name: tos\xE6\xBC\xA2.img");
    ::setenv("LC_ALL", "C", 1);
    Click("btnSaveMemo");
    EXPECT_EQ(ReadBytes("log.txt"), Start + "File name: tos?.img\r\n");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    Click("btnSaveMemo");
    EXPECT_EQ(ReadBytes("log.txt"),
              std::string(Utf8Mark) + Start + "File name: tos\xE6\xBC\xA2.img\r\n");
    EXPECT_EQ(LogLines().size(), 2u);  // a successful save is silent
}

TEST_F(WindowTest, CheckThroughTheDialogLogsTheErrorOfAWrongSizeFile) {
    const TempDir Images;
    const std::string Image = Images.File("tos206.img");
    WriteBytes(Image, std::string(100, 'x'));
    int OtherModals = 0;
    {
        const ModalWatch Watch([&](QWidget& Modal) {
            if (qobject_cast<QFileDialog*>(&Modal) != nullptr) {
                ConfirmFileName(Image)(Modal);
            } else {
                ++OtherModals;
                Modal.close();
            }
        });
        Click("OpenFileButton");
        QTest::qWait(50);
    }
    EXPECT_EQ(OtherModals, 0);  // the guard shows no message box
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  Greeting, "", "File name: tos206.img", "File size: 100 bytes",
                  "Error: Unsupported file size. Only 512 KB and 256 KB images are supported."}));
    EXPECT_EQ(ReadBytes(Image), std::string(100, 'x'));
}

TEST_F(WindowTest, DialogListsImagesInAnyCaseAndCancelChangesNothing) {
    const TempDir Images;
    for (const char* Name : {"tos206.img", "TOS404.ROM", "etos.Bin", "notes.txt"}) {
        WriteBytes(Images.File(Name), "x");
    }
    Dialog()->setDirectory(QString::fromStdString(Images.Path().string()));
    QStringList Listed;
    QStringList Filters;
    const ModalWatch Watch([&](QWidget& Modal) {
        auto* View = Modal.findChild<QListView*>("listView");
        auto* Combo = Modal.findChild<QComboBox*>("fileTypeCombo");
        for (int I = 0; I < Combo->count(); ++I) {
            Filters << Combo->itemText(I);
        }
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return View->model()->rowCount(View->rootIndex()) >= 3; }));
        QTest::qWait(100);
        for (int Row = 0; Row < View->model()->rowCount(View->rootIndex()); ++Row) {
            Listed << View->model()->index(Row, 0, View->rootIndex()).data().toString();
        }
        QTest::keyClick(&Modal, Qt::Key_Escape);
    });
    Click("OpenFileButton");
    Listed.sort();
    EXPECT_EQ(Listed, QStringList({"TOS404.ROM", "etos.Bin", "tos206.img"}));
    EXPECT_EQ(Filters, QStringList{"TOS Image files"});
    EXPECT_EQ(LogUtf8(), InitialLogText);
    EXPECT_EQ(std::filesystem::current_path(), WorkDir.Path());
}

TEST_F(WindowTest, LogLandsBesideTheLastChosenImageAndTheDialogOffersIt) {
    const TempDir First;
    const TempDir Second;
    WriteBytes(First.File("a.img"), "x");
    WriteBytes(Second.File("b.img"), "y");
    {
        const ModalWatch Watch(ConfirmFileName(First.File("a.img")));
        Click("OpenFileButton");
    }
    Click("btnSaveMemo");
    const std::string FirstLog = ReadBytes(First.File("log.txt"));
    EXPECT_EQ(Lines(FirstLog).size(), 5u);

    QString Offered;
    {
        const ModalWatch Watch([&Offered, &Second](QWidget& Modal) {
            Offered = dynamic_cast<QFileDialog&>(Modal).selectedFiles().value(0);
            ConfirmFileName(Second.File("b.img"))(Modal);
        });
        Click("OpenFileButton");
    }
    EXPECT_EQ(Offered.toStdString(), First.File("a.img"));
    Click("btnSaveMemo");
    EXPECT_EQ(Lines(ReadBytes(Second.File("log.txt"))).size(), 9u);
    EXPECT_EQ(ReadBytes(First.File("log.txt")), FirstLog);
    EXPECT_FALSE(std::filesystem::exists(WorkDir.File("log.txt")));
}

// Enter in the completion list confirms the dialog; the list closes with it, and the very next
// click on the window is a click, not the one that closes a list left behind.
TEST_F(WindowTest, TypedPathLeavesNoCompletionListAndTheNextClickSaves) {
    const TempDir Images;
    WriteBytes(Images.File("tos206.img"), "x");
    {
        Dialog()->setDirectory(QString::fromStdString(Images.Path().string()));
        const ModalWatch Watch(TypeFileName(Images.File("tos206.img")));
        Click("OpenFileButton");
    }
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(Dialog()->findChild<QLineEdit*>("fileNameEdit")->completer()->popup()->isHidden());
    QWidget* Save = Find("btnSaveMemo");
    const QPoint SaveButton = Save->mapTo(&Form, Save->rect().center());
    QTest::mouseClick(Form.windowHandle(), Qt::LeftButton, {}, SaveButton);
    EXPECT_EQ(Lines(ReadBytes(Images.File("log.txt"))).size(), 5u);
}

// The check opens such a file itself, and the log shows its name's byte escaped, as the command
// line and the page show it.
TEST_F(WindowTest, NameThatIsNotUtf8OpensAsChosenInTheDialogAndByDrop) {
    const TempDir Images;
    const std::string Image = Images.File("tos\xFF.img");
    WriteBytes(Image, std::string(100, 'x'));
    const std::vector<std::string> Checked{
        "", "File name: tos\\xFF.img", "File size: 100 bytes",
        "Error: Unsupported file size. Only 512 KB and 256 KB images are supported."};
    {
        const ModalWatch Watch(
            ConfirmFileName(QFile::decodeName(QByteArray::fromStdString(Image)).toStdString()));
        Click("OpenFileButton");
    }
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{Greeting, Checked[0], Checked[1], Checked[2], Checked[3]}));
    ASSERT_TRUE(DropOn(&Form, {FileUrl(Image)}));
    EXPECT_EQ(LogLines().size(), 9u);
    EXPECT_EQ(LogLines().back(), Checked.back());
    EXPECT_EQ(std::filesystem::current_path(), Images.Path());
    EXPECT_EQ(ReadBytes(Image), std::string(100, 'x'));
}

// A name with a line feed or an escape character stays one line of the memo and of log.txt,
// escaped as the command line escapes it.
TEST_F(WindowTest, ControlCharactersInANameAreEscapedInTheMemoAndLogTxt) {
    const TempDir Images;
    const std::string Image = Images.File("evil\x1b[2J\nError: x.img");
    WriteBytes(Image, std::string(100, 'x'));
    ASSERT_TRUE(DropOn(&Form, {FileUrl(Image)}));
    EXPECT_EQ(LogLines()[2], "File name: evil\\x1B[2J\\x0AError: x.img");
    EXPECT_EQ(LogLines().size(), 5u);
    Click("btnSaveMemo");
    const std::string Saved = ReadBytes(Images.File("log.txt"));
    EXPECT_EQ(Saved.find('\x1b'), std::string::npos);
    EXPECT_NE(Saved.find("evil\\x1B[2J\\x0AError: x.img\r\n"), std::string::npos);
}

// Dropped local files run the dialog's command one after another, on the window and on its memo
// alike; a drag with no local file in it is refused.
TEST_F(WindowTest, DroppedFilesAreCheckedInOrderAndTheLastIsOfferedNext) {
    const TempDir First;
    const TempDir Second;
    WriteBytes(First.File("a.img"), "x");
    WriteBytes(Second.File("b.img"), std::string(3, 'y'));
    const QUrl Remote("https://example.com/tos.img");

    EXPECT_FALSE(DropOn(&Form, {Remote}));
    EXPECT_FALSE(DropOn(Memo()->viewport(), {Remote}));
    EXPECT_EQ(LogUtf8(), InitialLogText);

    for (QWidget* Target : {static_cast<QWidget*>(&Form), Memo()->viewport()}) {
        Memo()->clear();
        ASSERT_TRUE(
            DropOn(Target, {FileUrl(First.File("a.img")), Remote, FileUrl(Second.File("b.img"))}));
        const std::vector<std::string> Log = LogLines();
        ASSERT_EQ(Log.size(), 8u);
        EXPECT_EQ(Log[1], "File name: a.img");
        EXPECT_EQ(Log[2], "File size: 1 bytes");
        EXPECT_EQ(Log[5], "File name: b.img");
        EXPECT_EQ(Log[6], "File size: 3 bytes");
        EXPECT_EQ(std::filesystem::current_path(), Second.Path());
    }
    QString Offered;
    const ModalWatch Watch([&Offered](QWidget& Modal) {
        Offered = dynamic_cast<QFileDialog&>(Modal).selectedFiles().value(0);
        QTest::keyClick(&Modal, Qt::Key_Escape);
    });
    Click("OpenFileButton");
    EXPECT_EQ(Offered.toStdString(), Second.File("b.img"));
}

// The command line's files, as the start-up hands them over: each checked in the given order,
// a relative name taken from the directory the program started in, although the first check
// moves the current directory to its own folder.
TEST_F(WindowTest, FilesOfTheCommandLineAreCheckedInOrderFromWhereTheyAreNamed) {
    std::filesystem::create_directories(WorkDir.Path() / "first");
    std::filesystem::create_directories(WorkDir.Path() / "second");
    WriteBytes(WorkDir.Path() / "first" / "b.img", "x");
    WriteBytes(WorkDir.Path() / "second" / "a.img", std::string(3, 'y'));
    Form.CheckImageFiles({"first/b.img", "second/a.img"});
    const std::vector<std::string> Log = LogLines();
    ASSERT_EQ(Log.size(), 9u);
    EXPECT_EQ(Log[2], "File name: b.img");
    EXPECT_EQ(Log[3], "File size: 1 bytes");
    EXPECT_EQ(Log[6], "File name: a.img");
    EXPECT_EQ(Log[7], "File size: 3 bytes");
    EXPECT_EQ(std::filesystem::current_path(), WorkDir.Path() / "second");
}

TEST_F(WindowTest, FailedCreateShowsTheErrorBoxAndLogsNothing) {
    const std::filesystem::path Removed = WorkDir.Path() / "removed";
    std::filesystem::create_directory(Removed);
    std::filesystem::current_path(Removed);
    std::filesystem::remove(Removed);

    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> Buttons;
    const ModalWatch Watch([&](QWidget& Modal) {
        auto& Box = dynamic_cast<QMessageBox&>(Modal);
        Caption = Box.windowTitle();
        Text = Box.text();
        Icon = Box.icon();
        Buttons = Box.buttons();
        QTest::mouseClick(Box.button(QMessageBox::Ok), Qt::LeftButton);
    });
    Click("btnSaveMemo");
    EXPECT_EQ(Text.toStdString(), "Cannot create file \"" + (Removed / "log.txt").string() +
                                      "\". No such file or directory.");
    // The application title: the program's file name with its first letter capitalised.
    EXPECT_EQ(Caption.toStdString(), "Quorvex-qt-window-tests");
    EXPECT_EQ(Icon, QMessageBox::Critical);
    EXPECT_EQ(Buttons.size(), 1);
    EXPECT_EQ(LogUtf8(), InitialLogText);
    EXPECT_TRUE(Form.isVisible());
}

TEST_F(WindowTest, NextLineStartsOnItsOwnAfterTheUserRemovedTheFinalLineBreak) {
    Memo()->setFocus();
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    Log("a");
    EXPECT_EQ(LogUtf8(), Greeting + "\r\na");
    Click("btnSaveMemo");
    EXPECT_EQ(ReadBytes("log.txt"), std::string(Utf8Mark) + Greeting + "\r\na");
    Log("");
    Log("b");
    EXPECT_EQ(LogUtf8(), Greeting + "\r\na\r\n\r\nb\r\n");
    EXPECT_TRUE(Memo()->textCursor().atEnd());
}

}  // namespace
}  // namespace quorvex

// Allocations that Qt makes for itself and never frees (event points of synthesized input,
// shared-pointer blocks of guarded objects) are no leaks of the window; the leak checker of
// sanitized builds reads this list.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\n";
}

int main(int ArgCount, char** Args) {
    ::testing::InitGoogleTest(&ArgCount, Args);
    // CTest names the platform; listing the tests and running them by hand need it as well.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    quorvex::ErrorDisplayingApplication Application(ArgCount, Args);
    return RUN_ALL_TESTS();
}
