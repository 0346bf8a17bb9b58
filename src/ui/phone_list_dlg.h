// CPhoneListDlg: the Phone List window (dialog 130). It shows the rows that DiscoveryRun
// streams, offers the interface chooser beside the list, and hands its buttons to
// PhoneListRules, which holds every rule. UI thread.
#pragma once
#include <wx/dialog.h>

#include <memory>
#include <vector>

#include "app/discovery_run.h"
#include "app/pull_run.h"
#include "app/session.h"
#include "discovery/phone_list_rules.h"

class UiHost;
class wxChoice;
class wxListCtrl;
class wxStaticText;

class CPhoneListDlg : public wxDialog {
 public:
  // Enters the listener and sends the first probe. ui shows the window's boxes; the files are
  // written in the encoding of the session's loaded configuration file, and Read Settings runs
  // over the session.
  CPhoneListDlg(wxWindow* parent, UiHost& ui, Session& session);
  // Leaves the listener before the widgets go.
  ~CPhoneListDlg() override;

  // The save-file dialog; tests replace it to answer without a dialog.
  SaveFileChooser chooseSaveFile;
  // Opens a file in the desktop's viewer (the file Read Settings wrote); tests replace it.
  std::function<void(const std::string& path)> openDocument;
  // The pull Read Settings started last; nullptr before the first.
  const PullRun* LastPull() const { return pull_.get(); }

  wxListCtrl& List() { return *list_; }
  wxChoice& InterfaceChooser() { return *interfaceChooser_; }
  // The note beside the list: empty, or why some phones that replied are not listed.
  std::string Note() const;
  const DiscoveryRun& Discovery() const { return discovery_; }
  DiscoveryRun& Discovery() { return discovery_; }

 private:
  // The one place where discovery's events reach the window.
  void DrainDiscoveryEvents();
  void AppendRow(const PhoneRow& row);
  std::optional<std::string> ShowSaveDialog(const std::string& proposedName,
                                            const std::string& defaultExtension,
                                            const std::string& filter);
  void OnCreateTemplateConfig(wxCommandEvent& event);
  void OnCreateTemplateAddress(wxCommandEvent& event);
  void OnSaveAllInfo(wxCommandEvent& event);
  void OnRefresh(wxCommandEvent& event);
  // Read Settings...: the listed phones' settings into a file the user chooses, while the
  // window stays open; the window cannot close until the pull has ended.
  void OnReadSettings(wxCommandEvent& event);
  void DrainPullEvents();
  bool Pulling() const { return pull_ && !pull_->Finished(); }
  void OnCancel(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnInterfaceChosen(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);

  wxListCtrl* list_;
  wxChoice* interfaceChooser_;
  wxStaticText* note_;
  std::vector<InterfaceChoice> choices_;
  std::vector<PhoneRow> shown_;  // the list's rows, in its order
  DiscoveryRun discovery_;
  PhoneListRules rules_;
  UiHost& ui_;
  Session& session_;
  std::unique_ptr<PullRun> pull_;
  std::string pullPath_;
};
