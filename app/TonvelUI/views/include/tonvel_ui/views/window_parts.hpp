#pragma once
// What a document window lends the views it shows: its model and undo
// history (the window owns both; they outlive every view), its command
// runner, and the few application services a workspace may use. Kept small
// on purpose; a view takes the part of the model it works on.

namespace tonvel_ui::models {
class AssistantModel;
class DocumentationModel;
class DocumentModel;
class InstrumentLabWorkspace;
class NotificationHub;
class SettingsStore;
class UndoManager;
class WaveLabVisit;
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
  // The assistant workspace's state, kept by the window between visits.
  models::AssistantModel& assistant;
  // The documentation workspace's state: the manual, its index, the page.
  models::DocumentationModel& documentation;
  // The instrument lab's state: the lab of the visit under way.
  models::InstrumentLabWorkspace& instrument_lab;
  // The wave lab's state: the workspace of the visit under way.
  models::WaveLabVisit& wave_lab;
};

}  // namespace tonvel_ui::views
