// The operation log's panel, <log-panel>: the log's text as blocks of lines that only grow at
// the end, and a text area made from them when the user goes to edit it. A text area lays out
// its whole text again whenever it changes, so a long log would cost more with every line
// added; the blocks cost what is added. The panel's value is the log's text with LF line
// breaks, as a text area's is, the edited text while it is being edited.
"use strict";

const linesPerBlock = 100;

// A block out of view is as high as its lines would be without wrapping, until it has been in
// view.
function estimateHeight(block) {
  const text = block.textContent;
  const lines = text.split("\n").length - (text.endsWith("\n") ? 1 : 0);
  block.style.containIntrinsicBlockSize = `auto ${lines}lh`;
}

customElements.define("log-panel", class LogPanel extends HTMLElement {
  #view;
  #editor;
  #edited = false;
  // Where a click on the lines put the caret, for the text area that takes their place.
  #clickedAt = null;

  constructor() {
    super();
    const root = this.attachShadow({ mode: "open", delegatesFocus: true });
    const style = document.createElement("style");
    style.textContent = `
      .view { outline: none; }
      textarea { position: absolute; inset: 0; width: 100%; height: 100%; margin: 0;
        padding: inherit; border: 0; border-radius: inherit; background: transparent;
        color: inherit; font: inherit; line-height: inherit; resize: none; outline: none; }
      [hidden] { display: none; }`;
    this.#view = document.createElement("div");
    this.#view.className = "view";
    this.#view.tabIndex = 0;
    this.#view.setAttribute("role", "textbox");
    this.#view.setAttribute("aria-multiline", "true");
    this.#view.append(document.createElement("slot"));
    this.#editor = document.createElement("textarea");
    this.#editor.hidden = true;
    this.#editor.spellcheck = false;
    this.#editor.autocomplete = "off";
    root.append(style, this.#view, this.#editor);
    this.#view.addEventListener("pointerdown", (event) => {
      this.#clickedAt = this.#offsetAt(event.clientX, event.clientY);
    });
    this.#view.addEventListener("focus", () => this.#edit());
    this.#editor.addEventListener("input", () => {
      this.#edited = true;
    });
    // Firefox takes the focus from the text area to the panel itself when the panel is focused
    // with the focus inside it: it goes back to the text area.
    this.#editor.addEventListener("blur", () => queueMicrotask(() => {
      if (document.activeElement === this && !root.activeElement) {
        this.#editor.focus();
      } else if (!this.#edited) {
        this.#show();
      }
    }));
  }

  // The name that the page's label gives, for the lines and the text area alike.
  set label(text) {
    this.#view.setAttribute("aria-label", text);
    this.#editor.setAttribute("aria-label", text);
  }

  get value() {
    return this.#editing ? this.#editor.value : this.textContent;
  }

  set value(text) {
    this.#show();
    this.replaceChildren();
    this.appendText(text);
  }

  // The last character of the text, without putting the whole text together.
  get lastCharacter() {
    const text = this.#editing ? this.#editor.value : this.lastElementChild?.textContent ?? "";
    return text.slice(-1);
  }

  // Whether the user has changed the text since the panel last took it as its own.
  get edited() {
    return this.#edited;
  }

  get readOnly() {
    return this.#editor.readOnly;
  }

  set readOnly(readOnly) {
    this.#editor.readOnly = readOnly;
  }

  // Adds Text at the end, its first line to the last block where that block's text ends within
  // a line, the rest in blocks of a hundred lines, and keeps the newest lines in view. Only the
  // blocks in view are laid out: until a block has been, it takes the height of its lines
  // unwrapped.
  appendText(text) {
    let rest = text;
    const last = this.lastElementChild;
    if (last && !last.textContent.endsWith("\n")) {
      const lineEnd = rest.indexOf("\n") + 1 || rest.length;
      last.append(rest.slice(0, lineEnd));
      estimateHeight(last);
      rest = rest.slice(lineEnd);
    }
    for (let start = 0; start < rest.length;) {
      let end = start;
      for (let line = 0; line < linesPerBlock && end < rest.length; line += 1) {
        end = rest.indexOf("\n", end) + 1 || rest.length;
      }
      const block = document.createElement("div");
      block.textContent = rest.slice(start, end);
      estimateHeight(block);
      this.append(block);
      start = end;
    }
    if (this.#editing) {
      const end = this.#editor.value.length;
      this.#editor.setRangeText(text, end, end);
    }
    this.scrollTop = this.scrollHeight;
  }

  // The text as the user left it becomes the panel's own again, shown as lines.
  takeEdited() {
    if (this.#edited) {
      this.value = this.#editor.value;
    }
  }

  get #editing() {
    return !this.#editor.hidden;
  }

  // The text area takes the lines' place, scrolled as they were, with the caret where the
  // user clicked.
  #edit() {
    if (this.#editing) {
      return;
    }
    const scrolled = this.scrollTop;
    this.#editor.value = this.textContent;
    this.#view.hidden = true;
    this.#editor.hidden = false;
    this.toggleAttribute("editing", true);
    this.scrollTop = 0;
    this.#editor.scrollTop = scrolled;
    const caret = this.#clickedAt ?? 0;
    this.#clickedAt = null;
    this.#editor.setSelectionRange(caret, caret);
    this.#editor.focus({ preventScroll: true });
  }

  // The lines take the text area's place again.
  #show() {
    if (!this.#editing) {
      return;
    }
    const scrolled = this.#editor.scrollTop;
    this.#edited = false;
    this.#editor.hidden = true;
    this.#editor.value = "";
    this.#view.hidden = false;
    this.toggleAttribute("editing", false);
    this.scrollTop = scrolled;
  }

  // The offset in the text of the point X, Y on the lines, or null where it is no text.
  #offsetAt(x, y) {
    const position = document.caretPositionFromPoint?.(x, y);
    const node = position?.offsetNode;
    if (!node || node.nodeType !== Node.TEXT_NODE || !this.contains(node)) {
      return null;
    }
    let offset = position.offset;
    const walker = document.createTreeWalker(this, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text && text !== node; text = walker.nextNode()) {
      offset += text.length;
    }
    return offset;
  }
});
