// TransferProgress: what the firmware transfer tells the loader's progress window. The wx
// window implements it, the loader without a display ignores it, tests record it. Called on
// the loader's UI thread only, in this order: Create, SetTitle, Place, SetStep, SetRange, then
// SetText and Step once per block, then Destroy.
#pragma once
#include <string>

class TransferProgress {
 public:
  virtual ~TransferProgress() = default;

  // Opens the window; false when it could not be made (the transfer goes on without it).
  virtual bool Create() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Moves the window to its place among the windows of loaderCount loaders.
  virtual void Place(int loaderCount, int slot) = 0;
  virtual void SetStep(int step) = 0;
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetText(const std::string& text) = 0;
  // Handles the window messages that are waiting, then advances the bar by one step.
  virtual void Step() = 0;
  virtual void Destroy() = 0;
};

// No window: the loader without a display.
class NoTransferProgress : public TransferProgress {
 public:
  bool Create() override { return true; }
  void SetTitle(const std::string&) override {}
  void Place(int, int) override {}
  void SetStep(int) override {}
  void SetRange(int, int) override {}
  void SetText(const std::string&) override {}
  void Step() override {}
  void Destroy() override {}
};
