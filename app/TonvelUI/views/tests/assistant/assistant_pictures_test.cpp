// Pictures of the assistant workspace in both appearances, written beside
// the test binary for a person to look at: the chat with the three kinds
// of bubble, cards pending, accepted and not applied, and the journal; the
// key setup, the off notice, the consent and the compose panels; and the
// settings sheet. One sheet per appearance, the views side by side.

#include <QPainter>

#include "assistant_fixture.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/document_workspace.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/assistant/assistant_settings_sheet.hpp"
#include "tonvel_ui/views/assistant/proposal_card.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views::assistant_testing;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// The workspace over `provider` in `mode`, in the appearance, shown.
views::AssistantSpace* picture_space(AssistantRig& rig, td::Appearance ap, const char* provider, const char* mode,
                                     QSize size) {
  if (provider) rig.set("assistantProvider", provider);
  if (mode) rig.set("assistantMode", mode);
  views::AssistantSpace* space = rig.open();
  if (!space) return nullptr;
  space->setPalette(tw::palette_for(ap));
  space->resize(size);
  assistant_settle();
  return space;
}

}  // namespace

class AssistantPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsEveryPanelInBothAppearances() {
    for (const auto& [ap, suffix] :
         {std::pair{td::Appearance::light, "light"}, std::pair{td::Appearance::dark, "dark"}}) {
      // The chat: an answer, a notice, three cards and the journal.
      AssistantRig chat;
      views::AssistantSpace* space = picture_space(chat, ap, "local", nullptr, {1300, 820});
      QVERIFY(space != nullptr);
      auto& workspace = chat.window.model.assistant_workspace();
      const std::string path = workspace.assistant_main_path();
      const std::string text = workspace.assistant_sources().at(path);
      chat.answer(propose_answer(path, {{"1", text + "\n// a first idea\n"},
                                        {"2", "// only a fragment\n"},
                                        {"3", text + "\n// a third idea\nlet x = \n"}}));
      chat.answer(chat_answer("Here are **three** proposals; see `main.tonvel` and [the manual](https://example.org)."));
      chat.type_and_return(QStringLiteral("Give me a few variations of the opening."));
      QVERIFY(models::testing::wait_until([&] { return !space->agent()->is_working(); }));
      assistant_settle();
      auto cards = space->findChildren<views::ProposalCard*>();
      QCOMPARE(cards.size(), 3);
      QTest::mouseClick(cards[2]->accept_button(), Qt::LeftButton);
      assistant_settle();
      cards = space->findChildren<views::ProposalCard*>();
      QTest::mouseClick(cards[1]->reject_button(), Qt::LeftButton);
      assistant_settle();
      chat.ui.http->results.clear();
      chat.type_and_return(QStringLiteral("And a slower one?"));
      space->agent()->cancel();
      assistant_settle();

      // The other panels, each in a workspace of its own.
      AssistantRig off_rig, key_rig, consent_rig, compose_rig;
      views::AssistantSpace* off = picture_space(off_rig, ap, nullptr, nullptr, {1200, 520});
      views::AssistantSpace* key = picture_space(key_rig, ap, "openRouter", "compose", {1200, 520});
      consent_rig.set_key("anthropic", "k");
      views::AssistantSpace* consent = picture_space(consent_rig, ap, nullptr, nullptr, {1200, 520});
      views::AssistantSpace* compose = picture_space(compose_rig, ap, "local", "compose", {1200, 520});
      QVERIFY(off && key && consent && compose);
      QVERIFY(off->panel() == core::AssistantPanel::Off);
      QVERIFY(key->panel() == core::AssistantPanel::KeySetup);
      QVERIFY(consent->panel() == core::AssistantPanel::Consent);
      QVERIFY(compose->panel() == core::AssistantPanel::Compose);
      off->open_settings();
      views::AssistantSettingsSheet* sheet = off->settings_sheet();
      QVERIFY(sheet != nullptr);
      sheet->setPalette(tw::palette_for(ap));
      assistant_settle();

      // Side by side on one sheet: the chat on top, the panels below.
      const QImage chat_image = space->grab().toImage();
      const QImage parts[] = {off->grab().toImage(), key->grab().toImage(), consent->grab().toImage(),
                              compose->grab().toImage(), sheet->grab().toImage()};
      const int gap = 16;
      const int width = std::max(chat_image.width(), 2 * 1200 + gap);
      const int height = chat_image.height() + 3 * (520 + gap) + gap;
      QImage sheet_image(width, height, QImage::Format_ARGB32);
      sheet_image.fill(tw::to_qcolor(td::color(td::ColorToken::canvas, ap)));
      QPainter p(&sheet_image);
      p.drawImage(0, 0, chat_image);
      for (int i = 0; i < 5; ++i) {
        const int x = (i % 2) * (1200 + gap);
        const int y = chat_image.height() + gap + (i / 2) * (520 + gap);
        p.drawImage(x, y, parts[i]);
      }
      p.end();
      QVERIFY(tonvel_ui::testing::save_picture(sheet_image, QStringLiteral("assistant-%1.png").arg(suffix)));
      sheet->reject();
    }
  }
};

TONVEL_QT_TEST(AssistantPicturesTest)
#include "assistant_pictures_test.moc"
