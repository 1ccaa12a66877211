#pragma once
// The Qt dialog module's questions and messages (Linux), for offers made
// before a dialog opens.

namespace wavenel {

// While it lives, questions and messages show as the dialog's message
// boxes (standard error stays in charge when the module cannot be loaded).
class DialogLookMessages {
 public:
  DialogLookMessages();
  ~DialogLookMessages();
  DialogLookMessages(const DialogLookMessages&) = delete;
  DialogLookMessages& operator=(const DialogLookMessages&) = delete;
};

}  // namespace wavenel
