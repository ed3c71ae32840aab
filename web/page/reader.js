// reader.js: a screen reader's log, in place of reading the drawn screen: at every wait,
// the rows that changed since the last look are told in reading order (the lesson's new
// lines, a question's prompt, the answer once Enter ends it, the judgement); the echo of
// an answer's keys is not told key by key. The switch is remembered in local storage.
'use strict';
window.lectern.load((function () {
  const kLogLines = 500;  // the log keeps this many lines
  const readerKey = 'lectern:screen-reader';
  const words = window.lecternWords;
  const off = new AbortController();
  let page = null;
  let heard = [];
  let said = null;
  let reader = null;
  let waits = false;  // the player waits (for a key, a time or both)

  const reading = {
    told: null,    // the rows as last told
    row: -1,       // the cursor's row at the last look
    answer: '',    // keys typed since the last Enter
    keys: false,   // keys came since the last look
    entered: null, // the answer ended by Enter since the last look
    typed(text) {
      if (!reader.checked) return;
      this.keys = true;
      for (const c of text) {
        if (c === '\r' || c === '\n') {
          if (this.answer.trim() !== '') this.entered = this.answer;
          this.answer = '';
        } else if (c === '\x7f' || c === '\b') {
          this.answer = [...this.answer].slice(0, -1).join('');
        } else if (c >= ' ') {
          this.answer += c;
        }
      }
    },
    // Each line is a string or {text, english}: the page's words where English stands in.
    tell(lines) {
      for (const line of lines) {
        const text = typeof line === 'string' ? line : line.text;
        if (text === '') continue;
        const p = document.createElement('p');
        p.textContent = text;
        if (line.english) p.setAttribute('lang', 'en');
        said.appendChild(p);
      }
      while (said.childElementCount > kLogLines) said.firstElementChild.remove();
    },
    reset() { this.told = null; this.answer = ''; this.keys = false; this.entered = null; },
    look() {
      if (!reader.checked) return;
      const rows = window.lectern.screen();
      const told = this.told || rows.map(() => '');
      // A screen that scrolled: each row is compared with the row it was.
      let shift = 0, best = -1;
      for (let k = 0; k < rows.length; k++) {
        let same = 0;
        for (let r = 0; r + k < rows.length; r++) if (rows[r] !== '' && rows[r] === told[r + k]) same++;
        if (same > best) { best = same; shift = k; }
      }
      const before = rows.map((_, r) => (r + shift < told.length ? told[r + shift] : ''));
      const changed = rows.map((row, r) => row !== before[r]);
      const lines = [];
      if (this.entered !== null) lines.push({ text: words.say('typed', this.entered), english: words.english('typed') });
      const echo = (r) => this.keys && r === this.row && changed.filter(Boolean).length <= 1 &&
        (rows[r].startsWith(before[r]) || before[r].startsWith(rows[r]));
      // Keys that drew more than their echo were no answer in the making (a key that
      // answered alone, or letters judged one by one).
      const row = window.lectern.cursor()[0];
      if (this.entered === null && (row !== this.row || changed.some((c, r) => c && !echo(r)))) {
        this.answer = '';
      }
      rows.forEach((row, r) => {
        if (!changed[r] || row.trim() === '' || echo(r)) return;
        if (this.keys && r === this.row && this.entered !== null && row.startsWith(before[r])) {
          // The answer's row: only what is not the answer itself.
          const rest = row.slice(before[r].length).trim();
          if (rest !== '' && rest !== this.entered.trim().toUpperCase() && rest !== this.entered.trim()) lines.push(rest);
          return;
        }
        lines.push(before[r] !== '' && row.startsWith(before[r]) ? row.slice(before[r].length).trim() : row.trim());
      });
      this.tell(lines);
      this.told = rows;
      this.row = row;
      this.keys = false;
      this.entered = null;
    },
  };

  function switched() {
    page.storage.set(readerKey, reader.checked ? '1' : '0');
    reading.reset();
    if (reader.checked && waits) reading.look();
    page.tell('focus');
  }
  // The play's end, told once its last screen is drawn (which no wait showed).
  function ended(status, message) {
    reading.look();
    if (reader.checked) reading.tell([message.trim()]);
  }

  return {
    activate(p) {
      page = p;
      said = page.$('said');
      reader = page.$('reader');
      reader.checked = page.storage.get(readerKey) === '1';
      reader.addEventListener('change', switched, { signal: off.signal });
      heard = [
        page.on('typed', (text) => reading.typed(text)),
        page.on('start', () => reading.reset()),
        page.on('waits', (now) => { waits = now; }),
        page.on('drawn', () => { if (waits) reading.look(); }),
        page.on('outcome', ended),
      ];
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
    },
  };
})());
