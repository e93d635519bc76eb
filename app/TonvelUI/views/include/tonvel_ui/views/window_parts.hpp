#pragma once
// What a document window lends the views it shows: its model and undo
// history (the window owns both; they outlive every view), its command
// runner, and the few application services a workspace may use. Kept small
// on purpose; a view takes the part of the model it works on.

namespace tonvel_ui::models {
class DocumentModel;
class NotificationHub;
class SettingsStore;
class UndoManager;
class WindowServices;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class CommandRunner;
class UiServices;

struct WindowParts {
  models::DocumentModel& model;
  // The window's one undo history; editor typing and model steps share it.
  models::UndoManager& undo;
  // Runs the command table's rows as the window's menus do.
  CommandRunner& commands;
  // The user's settings; the shared keys announce every change.
  models::SettingsStore& settings;
  // Requests to one window (render sheet, palette), matched by model, and
  // notices to every window ("studioFit").
  models::NotificationHub& hub;
  // Alerts, save panels, the clipboard, showing a folder.
  UiServices& ui;
  // A workspace's own compiler sessions, the output of finished audio, the
  // temporary folder and the opener of documents: every workspace and its
  // models take these from here, and from nowhere else.
  models::WindowServices& services;
};

}  // namespace tonvel_ui::views
