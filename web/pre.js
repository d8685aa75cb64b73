// Runs before the game's module starts: the command line from the page's address, the saves on an
// IndexedDB-backed file system (loaded before the first frame), and audio that starts on the first
// touch or key (browsers keep an audio context silent until the player does something).
(function () {
  var query = new URLSearchParams((typeof location !== "undefined" && location.search) || "");
  // ?args=--level%201%20--bot passes arguments to the game, as on the desktop's command line.
  if (query.has("args")) Module["arguments"] = query.get("args").split(/\s+/).filter(function (a) { return a; });
  // ?script=<text> runs those timed commands (the lines of a --script file), e.g. for a replay.
  var scriptText = query.get("script");
  if (scriptText !== null) {
    Module["arguments"] = (Module["arguments"] || []).concat(["--script", "/tmp/page.script"]);
  }
  // ?timer paces frames by a timer instead of animation frames.
  if (query.has("timer")) Module["timerLoop"] = true;

  var SAVE_DIR = "/home/web_user/.local/share";
  var syncing = false, again = false;
  function syncSaves() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("WEB: saving to IndexedDB failed: " + err);
      else console.log("WEB: saves written to IndexedDB");
      if (again) { again = false; syncSaves(); }
    });
  }
  // Called by the game after each write of the settings store.
  Module["kbSaved"] = syncSaves;

  Module["preRun"] = (Module["preRun"] || []).concat([function () {
    if (scriptText !== null) FS.writeFile("/tmp/page.script", scriptText);
    FS.mkdirTree(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    addRunDependency("kerbside-saves");
    FS.syncfs(true, function (err) {
      if (err) console.error("WEB: loading the saves from IndexedDB failed: " + err);
      else console.log("WEB: saves loaded");
      removeRunDependency("kerbside-saves");
    });
  }]);

  // Every audio context the game opens, resumed on the first gesture.
  if (typeof window !== "undefined" && (window.AudioContext || window.webkitAudioContext)) {
    var Base = window.AudioContext || window.webkitAudioContext;
    var contexts = [];
    var Tracked = function (opts) {
      var c = new Base(opts);
      contexts.push(c);
      return c;
    };
    Tracked.prototype = Base.prototype;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
    var started = false;
    var start = function () {
      if (started) return;
      started = true;
      contexts.forEach(function (c) { if (c.state !== "running") c.resume(); });
      console.log("WEB: audio started (" + contexts.length + " context" + (contexts.length === 1 ? "" : "s") + ")");
      ["pointerdown", "touchend", "keydown", "mousedown"].forEach(function (t) { window.removeEventListener(t, start, true); });
    };
    ["pointerdown", "touchend", "keydown", "mousedown"].forEach(function (t) { window.addEventListener(t, start, true); });
  }
})();
