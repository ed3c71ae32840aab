// test_fault.mjs: lesson text full of terminal controls shows as the console's glyphs and
// never acts on the widget, and a course that ends with a fault shows its message under
// the screen, the screen staying as it was.
import * as t from './lib.mjs';

// Escape sequences that would clear the screen, move the cursor, set the title and change
// colours, a bell, a shift-out, and bytes from 128 up.
const course = t.makeCourse('hostile', {
  first: '& first: hostile text, then a switch to a missing lesson.\n' +
    ',n\n' +
    'A\\x1B[2JB\\x1B[5;5HC\\x1B]0;owned\\x07D\\x1B[31mE\\x0EF\\x9B1mG\\xFFH\\x7FI\n' +
    '\\x01\\x02\\x03\\x04\\x05\\x06\\x0B\\x0C\\x0E\\x0F\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17\\x18\\x19\\x1A\\x1C\\x1D\\x1E\\x1F end\n' +
    ',g nowhere\n',
});
const address = t.makeSite(course, 'hostile-site');
const want = t.kitRun(course, [], 0);

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  const got = await t.settle(page);
  t.check(t.sameScreen(got.screen, want.screen), 'the screen shows glyphs only',
          `page:\n${got.screen.join('\n')}\nkit:\n${want.screen.join('\n')}`);
  t.check(got.cursor.join() === want.cursor.join(), 'the cursor', `${got.cursor} ${want.cursor}`);
  t.check(got.outcome && got.outcome.status === 1 && got.outcome.message === want.message &&
          /can't open file nowhere/.test(want.message), 'the outcome', JSON.stringify(got.outcome));
  const shown = await page.evaluate(() => ({
    message: document.getElementById('message').textContent,
    visible: !document.getElementById('closing').hidden,
    focused: document.activeElement.id,
    title: document.title,
  }));
  t.check(shown.visible && shown.message === want.message, 'the message under the screen',
          JSON.stringify(shown));
  t.check(shown.focused === 'again' && shown.title === 'hostile-site'.replace('-site', ''),
          'Play again has the focus; the title is the course folder', JSON.stringify(shown));
  // Play again starts the course anew: the same screen and the same end.
  await page.keyboard.press('Enter');
  const again = await t.settle(page);
  t.check(t.sameScreen(again.screen, want.screen) && again.outcome.message === want.message,
          'Play again plays the course again');
});

// The closing message shows only once the widget has drawn the last screen: the screen is
// read at the very moment the message shows, on the first play and after Play again.
const busy = t.makeCourse('busy', {
  first: '& first: a screen of text, then a fault.\n,n\n' +
    Array.from({ length: 30 }, (_, i) => `line ${i} `.padEnd(79, '*') + '\n').join('') +
    ',g nowhere\n',
});
const busyAddress = t.makeSite(busy, 'busy-site');
const busyWant = t.kitRun(busy, [], 0);
await t.withBrowser(async (browser) => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.shownScreens = [];
    new MutationObserver((changes) => {
      for (const c of changes) {
        if (c.target.id === 'closing' && !c.target.hidden) {
          window.shownScreens.push(window.lectern.screen());
        }
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['hidden'] });
  });
  await page.goto(busyAddress);
  for (let run = 0; run < 2; run++) {
    if (run > 0) await page.keyboard.press('Enter');  // Play again
    await page.waitForFunction((n) => window.shownScreens.length > n, { timeout: 30000 }, run);
    const shown = await page.evaluate((n) => window.shownScreens[n], run);
    t.check(t.sameScreen(shown, busyWant.screen), `play ${run + 1}: the last screen is drawn`,
            `page:\n${shown.join('\n')}\nkit:\n${busyWant.screen.join('\n')}`);
  }
});
t.finish();
