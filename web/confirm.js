// The question the page asks in itself before it discards a game (#confirm, an alert dialog
// with two buttons): it holds the focus until it is answered, Tab goes between its buttons,
// Escape answers no (as Enter does on the no button, focused first), and the focus then goes
// back to where it was.

export class ConfirmBox {
  /** box: the dialog; text: its question's element; yesButton, noButton: its answers. */
  constructor(box, text, yesButton, noButton) {
    this.box = box;
    this.text = text;
    this.yesButton = yesButton;
    this.noButton = noButton;
  }

  /** Asks `question`; yes() or no() runs when it is answered. */
  ask(question, yes, no) {
    const before = document.activeElement;
    this.text.textContent = question;
    this.box.hidden = false;
    this.noButton.focus();
    const close = (action) => {
      this.box.hidden = true;
      this.yesButton.onclick = this.noButton.onclick = this.box.onkeydown = null;
      if (before && before !== document.body && before.isConnected) before.focus();
      action();
    };
    this.yesButton.onclick = () => close(yes);
    this.noButton.onclick = () => close(no);
    this.box.onkeydown = (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        close(no);
      } else if (event.key === "Tab") {
        event.preventDefault();
        (document.activeElement === this.noButton ? this.yesButton : this.noButton).focus();
      }
    };
  }
}
