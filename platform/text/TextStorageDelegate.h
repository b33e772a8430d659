// What a text storage tells its delegate about each edit (the document window's edit hook is
// the delegate). Both calls come once per edit, on the storage's thread, after the characters
// and attributes changed and before the view lays them out; the storage's editedMask,
// editedRange and changeInLength describe the whole edit in model units.
#pragma once

namespace platform {

class TextStorage;

class TextStorageDelegate {
public:
    virtual ~TextStorageDelegate() = default;

    // The delegate may change the storage again (characters or attributes): those changes
    // join this edit and are processed with it.
    virtual void textStorageWillProcessEditing(TextStorage& storage) { (void)storage; }
    // The edit is complete; only attributes should change here.
    virtual void textStorageDidProcessEditing(TextStorage& storage) { (void)storage; }
};

}  // namespace platform
