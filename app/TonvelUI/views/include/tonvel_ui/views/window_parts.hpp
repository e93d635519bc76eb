#pragma once
// What a document window lends the views it shows: its model and the few
// application services a workspace may use. Kept small on purpose; a view
// takes the part of the model it works on.

namespace tonvel_ui::models {
class DocumentModel;
class NotificationHub;
class SettingsStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class UiServices;

struct WindowParts {
  models::DocumentModel& model;
  // The user's settings; the shared keys announce every change.
  models::SettingsStore& settings;
  // Requests to one window (render sheet, palette), matched by model.
  models::NotificationHub& hub;
  // Alerts, save panels, the clipboard, showing a folder.
  UiServices& ui;
};

}  // namespace tonvel_ui::views
