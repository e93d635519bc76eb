// A manual paragraph's text block: the height it asks for at a width is the
// height of its text wrapped at that width, whatever width the block was
// shown at before, or whether it was shown at all. The page lays its blocks
// out by these heights, so a wrong one cuts text off or leaves a gap.

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/views/documentation/doc_text_block.hpp"

using namespace tonvel_ui;
using views::DocTextBlock;
namespace td = tonvel_design::core;

namespace {

// A paragraph of the manual's own kind: body text with code and a link.
std::unique_ptr<DocTextBlock> paragraph() {
  const td::FontSpec body{13, td::FontWeight::regular, td::FontDesign::standard};
  const td::FontSpec code{12, td::FontWeight::regular, td::FontDesign::monospaced};
  const auto piece = [](std::string text, td::FontSpec font, std::optional<std::string> link = {}) {
    return core::InlinePiece{std::move(text), font, td::ColorToken::text, std::move(link)};
  };
  std::vector<core::InlinePiece> pieces{
      piece("The tabs along the top are the sources of the document: the main source first, marked with a note, "
            "then the other modules of a project in alphabetical order. A tab with errors shows their count in a "
            "red badge. In a project, the plus button at the end of the tabs adds a module: give it a name and it "
            "becomes ",
            body),
      piece("src/name.tonvel", code),
      piece(", imported with ", body),
      piece("import name", code),
      piece(" (", body),
      piece("Modules and imports", body, "guide/modules.md"),
      piece("). Right-click a module's tab to remove it from the project.", body),
  };
  return std::make_unique<DocTextBlock>(std::move(pieces), 3);
}

}  // namespace

class DocTextBlockTest : public QObject {
  Q_OBJECT

 private slots:
  void theHeightForAWidthIsTheSameWhereverTheBlockWasShown() {
    const std::vector<int> widths{380, 560, 760, 1000};
    // The heights of a block asked before it is ever shown.
    std::vector<int> unshown;
    for (int width : widths) unshown.push_back(paragraph()->heightForWidth(width));
    for (std::size_t i = 1; i < widths.size(); ++i) {
      QVERIFY2(unshown[i] <= unshown[i - 1], qPrintable(QString("%1 pt tall at %2, %3 pt at %4")
                                                            .arg(unshown[i - 1])
                                                            .arg(widths[i - 1])
                                                            .arg(unshown[i])
                                                            .arg(widths[i])));
    }
    QVERIFY(unshown.front() > unshown.back());  // the narrowest wraps into more lines
    for (int shown_at : {300, 640, 1200}) {
      auto block = paragraph();
      block->resize(shown_at, 200);
      block->show();
      QVERIFY(QTest::qWaitForWindowExposed(block.get()));
      for (std::size_t i = 0; i < widths.size(); ++i) {
        QCOMPARE(block->heightForWidth(widths[i]), unshown[i]);
      }
    }
  }
};

TONVEL_QT_TEST(DocTextBlockTest)
#include "doc_text_block_test.moc"
