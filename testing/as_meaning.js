'use strict';
// A small ActionScript 1/2 runtime for judging decompiled text by what it does.
//
// It runs the frame scripts of a movie's main timeline, read as ActionScript of the
// movie's own version (conversions, case of names, the word operators of version 4),
// and gives the lines they trace. It models the language (values and their
// conversions, operators, variables and scopes, functions, objects, prototypes,
// arrays, strings, exceptions, frames with play/stop/goto), a few built-in classes,
// and clips attached from the symbols the movie exports, as what the timeline shows;
// a clip of a sprite of one frame that the timeline places or a script attaches runs
// that frame's scripts once, after the scripts of the frame that made it.
// Anything outside that model (what movie clips hold and do, text fields, sounds, the
// network, time, random numbers...) stops the run with "unmodelled" and the reason,
// so that a movie the runtime cannot judge is never counted as a match.
//
// Input on stdin: a JSON array of movies
//   {version, frameCount, labels: {name: frame}, scripts: [{frame, character, text}]
//    (character: 0 for the main timeline, else the sprite of one frame whose script
//    it is), names: [instance names on the timeline], clips: [names of empty clips
//    placed on the timeline, which are modelled], exports: [{name, frame, character,
//    initClip}: a sprite the movie exports under the name from that frame on, and
//    whether an init-clip script of it runs], placed: [{frame, character, name}: a
//    sprite with scripts the timeline places in that frame], blocked: "" or why it
//    cannot be run}
// Output: one JSON line per movie: {status: "ran" | "unmodelled", reason, trace: [...],
// shown: [...]}, where shown lists the clips attached, "PATH at depth D: character C
// (NAME)", by depth under each parent.

const acorn = require('acorn');

class Unmodelled extends Error {}
// A value thrown by the script.
class Thrown {
    constructor(value) { this.value = value; }
}
// The end of the movie (fscommand quit).
class Quit {}

const kMaxSteps = 2000000;
const kMaxDepth = 200;

// ---------------------------------------------------------------------------
// Reading the text: the word operators of ActionScript become JavaScript operators
// of the same length and priority, and the node remembers the word.

const kWordOperators = {
    eq: '==', ne: '!=', lt: '< ', gt: '> ', le: '<=', ge: '>=', add: '+  ', and: '&& ', or: '||', not: '!  ',
};

function endsOperand(token) {
    if (!token) return false;
    const t = token.type;
    if (t === acorn.tokTypes.name) return !(token.value in kWordOperators);
    return t === acorn.tokTypes.num || t === acorn.tokTypes.string || t === acorn.tokTypes.parenR ||
        t === acorn.tokTypes.bracketR || t === acorn.tokTypes._this || t === acorn.tokTypes._true ||
        t === acorn.tokTypes._false || t === acorn.tokTypes._null;
}

function mapSource(text) {
    const words = new Map();
    const special = new Map();
    let code = text;
    const replace = (start, end, by) => { code = code.slice(0, start) + by + code.slice(end); };
    let previous = null;
    for (const token of acorn.tokenizer(text, {ecmaVersion: 3})) {
        if (token.type === acorn.tokTypes.name && token.value in kWordOperators) {
            const binary = token.value !== 'not';
            if (binary === endsOperand(previous)) {
                replace(token.start, token.end, kWordOperators[token.value]);
                words.set(token.start, token.value);
            }
        } else if (token.type === acorn.tokTypes.name && (token.value === 'tellTarget' || token.value === 'ifFrameLoaded')) {
            replace(token.start, token.end, (token.value === 'tellTarget' ? 'with' : 'if').padEnd(token.value.length));
            special.set(token.start, token.value);
        }
        previous = token;
    }
    return {code, words, special};
}

// The word a node's operator was written as, if it was one.
function annotate(ast, words, special) {
    const wordIn = (from, to) => {
        for (const [at, word] of words) if (at >= from && at < to) return word;
        return undefined;
    };
    const visit = (node) => {
        if (!node || typeof node.type !== 'string') return;
        if (node.type === 'BinaryExpression' || node.type === 'LogicalExpression') {
            node.word = wordIn(node.left.end, node.right.start);
        } else if (node.type === 'UnaryExpression') {
            node.word = wordIn(node.start, node.argument.start);
        } else if (node.type === 'WithStatement' || node.type === 'IfStatement') {
            node.special = special.get(node.start);
        }
        for (const key of Object.keys(node)) {
            const child = node[key];
            if (Array.isArray(child)) child.forEach(visit);
            else if (child && typeof child.type === 'string') visit(child);
        }
    };
    visit(ast);
}

// ---------------------------------------------------------------------------
// Objects.

const DONT_ENUM = 1, DONT_DELETE = 2, READ_ONLY = 4;

class ASObject {
    constructor(proto, kind) {
        this.props = new Map();
        this.kind = kind || 'Object';
        if (proto !== undefined) this.props.set('__proto__', {name: '__proto__', value: proto, flags: DONT_ENUM});
    }
}

// Movie-clip members and the names of the player's classes and functions that this
// runtime does not model: reading one stops the run.
const kClipNames = new Set(('_x _y _xscale _yscale _currentframe _totalframes _alpha _visible _width _height ' +
    '_rotation _target _framesloaded _name _droptarget _url _highquality _focusrect _soundbuftime _quality ' +
    '_xmouse _ymouse _parent _lockroot createEmptyMovieClip createTextField duplicateMovieClip ' +
    'removeMovieClip getBounds getBytesLoaded getBytesTotal getDepth getInstanceAtDepth getNextHighestDepth ' +
    'getURL globalToLocal localToGlobal gotoAndPlay gotoAndStop hitTest loadMovie loadVariables nextFrame ' +
    'prevFrame play stop startDrag stopDrag swapDepths unloadMovie attachAudio attachBitmap beginFill ' +
    'beginGradientFill beginBitmapFill clear curveTo endFill lineStyle lineTo moveTo lineGradientStyle ' +
    'setMask getSWFVersion getTextSnapshot enabled focusEnabled hitArea menu tabChildren tabEnabled tabIndex ' +
    'trackAsMenu useHandCursor onEnterFrame onLoad onUnload onData onPress onRelease onReleaseOutside ' +
    'onRollOver onRollOut onDragOver onDragOut onMouseDown onMouseUp onMouseMove onKeyDown onKeyUp ' +
    'onSetFocus onKillFocus cacheAsBitmap filters blendMode opaqueBackground scrollRect scale9Grid ' +
    'transform getRect meth').split(' ').map((s) => s.toLowerCase()));
const kPlayerGlobals = new Set(('MovieClip TextField TextFormat TextSnapshot Key Mouse Stage Sound Color XML ' +
    'XMLNode XMLSocket LoadVars SharedObject LocalConnection NetConnection NetStream Video Camera Microphone ' +
    'Selection System Accessibility ContextMenu ContextMenuItem Date setInterval clearInterval setTimeout ' +
    'clearTimeout MovieClipLoader PrintJob flash AsBroadcaster Button CustomActions ExternalInterface ' +
    'FileReference FileReferenceList BitmapData Rectangle Point Matrix ColorTransform Transform ' +
    'updateAfterEvent getVersion showRedrawRegions loadMovieNum loadVariablesNum unloadMovieNum print ' +
    'printAsBitmap printNum printAsBitmapNum fscommand MMExecute ASnative ASconstructor ASNative escape unescape ' +
    'trace').split(' ').map((s) => s.toLowerCase()));

class Runtime {
    constructor(movie) {
        this.version = movie.version;
        this.caseSensitive = movie.version >= 7;
        this.out = [];
        this.steps = 0;
        this.depth = 0;
        this.names = new Set((movie.names || []).map((n) => this.key(n)));
        // The exported sprites by name, which the player finds whatever the case of the
        // name at every version; a name exported again keeps its first symbol.
        this.exports = new Map();
        for (const symbol of movie.exports || [])
            if (!this.exports.has(symbol.name.toLowerCase())) this.exports.set(symbol.name.toLowerCase(), symbol);
        // The scripts of each sprite's frame, by character, and the clips made whose
        // frame is still to run.
        this.clipScripts = new Map();
        this.made = [];
        this.instances = 0;
        this.makeBuiltIns();
        this.root = new ASObject(this.clipProto, 'MovieClip');
        this.frame = {count: Math.max(1, movie.frameCount || 1), labels: movie.labels || {}};
        // Empty clips on the timeline: their names, variables set in them, and
        // tellTarget into them.
        this.clips = new Map();
        for (const name of movie.clips || []) {
            const clip = new ASObject(this.clipProto, 'MovieClip');
            this.define(clip, '_name', name, DONT_ENUM | DONT_DELETE | READ_ONLY);
            this.define(clip, '_target', '/' + name, DONT_ENUM | DONT_DELETE | READ_ONLY);
            this.define(this.root, name, clip, DONT_ENUM | DONT_DELETE | READ_ONLY);
            this.clips.set(this.key(name), clip);
        }
    }

    // The clip a tellTarget on the timeline switches to: a clip by name, by its
    // slash path or under _root.
    tellTargetClip(value) {
        if (value instanceof ASObject && [...this.clips.values()].includes(value)) return value;
        if (typeof value !== 'string') throw new Unmodelled('tellTarget to a value of no modelled clip');
        const name = value.replace(/^\/|^_root\./, '');
        const clip = this.clips.get(this.key(name));
        if (!clip) throw new Unmodelled(`tellTarget("${value}")`);
        return clip;
    }

    key(name) { return this.caseSensitive ? name : name.toLowerCase(); }

    // attachMovie(symbol, name, depth): a new clip of a symbol exported by the current
    // frame, shown at the depth in place of what stood there; undefined for a symbol
    // the movie has not exported. What the clip holds is not modelled; the scripts of
    // its frame run after the frame's.
    attachMovie(parent, args) {
        if (!(parent instanceof ASObject) || parent.kind !== 'MovieClip') return undefined;
        if (args.length > 3) throw new Unmodelled('attachMovie with an init object');
        const symbol = this.exports.get(this.toStringValue(args[0]).toLowerCase());
        if (!symbol || symbol.frame > this.current) return undefined;
        if (symbol.initClip) throw new Unmodelled('attachMovie of a symbol with an init-clip script');
        const name = this.toStringValue(args[1]);
        const depth = this.toInteger(args[2]);
        if (!parent.children) parent.children = new Map();
        const replaced = parent.children.get(depth);
        if (replaced) parent.props.delete(this.key(this.own(replaced, '_name').value));
        const existing = this.own(parent, name);
        if (existing && !(existing.value instanceof ASObject && existing.value.kind === 'MovieClip'))
            throw new Unmodelled(`a clip named as the variable ${name}`);
        const target = (parent === this.root ? '' : this.own(parent, '_target').value) + '/' + name;
        const clip = new ASObject(this.clipProto, 'MovieClip');
        clip.symbol = symbol;
        this.define(clip, '_name', name, DONT_ENUM | DONT_DELETE | READ_ONLY);
        this.define(clip, '_target', target, DONT_ENUM | DONT_DELETE | READ_ONLY);
        this.define(parent, name, clip, DONT_ENUM | DONT_DELETE | READ_ONLY);
        parent.children.set(depth, clip);
        if (this.clipScripts.has(symbol.character)) this.made.push(clip);
        return clip;
    }

    // A clip of a sprite with scripts placed by the timeline, named as given or as the
    // player names the unnamed.
    place(placed) {
        const clip = new ASObject(this.clipProto, 'MovieClip');
        clip.symbol = {character: placed.character};
        const name = placed.name || `instance${++this.instances}`;
        this.define(clip, '_name', name, DONT_ENUM | DONT_DELETE | READ_ONLY);
        this.define(clip, '_target', '/' + name, DONT_ENUM | DONT_DELETE | READ_ONLY);
        this.made.push(clip);
    }

    // Runs the frame of each clip made, in the order they were made, those its scripts
    // make among them.
    runMade() {
        while (this.made.length) {
            const clip = this.made.shift();
            const ctx = {scopes: [clip], target: clip, thisValue: clip, timeline: clip};
            this.runScripts(this.clipScripts.get(clip.symbol.character) || [], ctx);
        }
    }

    runScripts(asts, ctx) {
        for (const ast of asts) {
            this.hoist(ast.body, ctx.scopes, ctx.target);
            try {
                this.runStatements(ast.body, ctx);
            } catch (e) {
                // An uncaught exception ends the script, not the movie.
                if (!(e instanceof Thrown)) throw e;
            }
        }
    }

    // The clips attached below `parent`, by depth, each followed by its own.
    shown(parent = this.root) {
        const lines = [];
        const depths = [...(parent.children || new Map()).keys()].sort((a, b) => a - b);
        for (const depth of depths) {
            const clip = parent.children.get(depth);
            lines.push(`${this.toStringValue(clip)} at depth ${depth}: character ${clip.symbol.character} (${clip.symbol.name})`);
            lines.push(...this.shown(clip));
        }
        return lines;
    }

    step() {
        if (++this.steps > kMaxSteps) throw new Unmodelled('the script runs too long');
    }

    // -- properties --

    own(obj, name) { return obj.props.get(this.key(name)); }

    protoOf(obj) {
        if (!(obj instanceof ASObject)) return null;
        const p = obj.props.get('__proto__');
        return p && p.value instanceof ASObject ? p.value : null;
    }

    // The object that holds `name` along the prototype chain, or null.
    holder(obj, name) {
        const k = this.key(name);
        for (let o = obj, n = 0; o && n < 256; o = this.protoOf(o), n++) {
            if (o.kind === 'Array' && this.isIndex(name)) return Number(name) in o.array ? o : null;
            if (o.kind === 'Array' && k === 'length') return o;
            if (o.props.has(k)) return o;
            if (o.unmodelled && o.unmodelled.has(name.toLowerCase())) throw new Unmodelled(`${o.kind}.${name}`);
        }
        return null;
    }

    isIndex(name) { return /^(0|[1-9][0-9]*)$/.test(name); }

    boxed(value) {
        switch (typeof value) {
        case 'string': return this.protos.String;
        case 'number': return this.protos.Number;
        case 'boolean': return this.protos.Boolean;
        default: return value instanceof ASObject ? value : null;
        }
    }

    getMember(value, name) {
        name = this.toStringValue(name);
        if (typeof value === 'string' && this.key(name) === 'length') return value.length;
        if (value === this.root && (kClipNames.has(name.toLowerCase()) || this.names.has(this.key(name))) && !this.own(value, name))
            throw new Unmodelled(`the timeline's ${name}`);
        const start = this.boxed(value);
        if (!start) return undefined;
        const h = this.holder(start, name);
        if (!h) return undefined;
        if (h.kind === 'Array' && this.isIndex(name)) return h.array[Number(name)];
        if (h.kind === 'Array' && this.key(name) === 'length') return h.array.length;
        return h.props.get(this.key(name)).value;
    }

    setMember(obj, name, value) {
        name = this.toStringValue(name);
        if (!(obj instanceof ASObject)) return;
        if (obj.kind === 'Array') {
            if (this.isIndex(name)) {
                const i = Number(name);
                if (i > (1 << 20)) throw new Unmodelled('an array of more than a million elements');
                obj.array[i] = value;
                return;
            }
            if (this.key(name) === 'length') {
                const n = this.toInteger(value);
                if (n >= 0 && n <= (1 << 20)) obj.array.length = n;
                else if (n > (1 << 20)) throw new Unmodelled('an array of more than a million elements');
                return;
            }
        }
        if (obj === this.root && kClipNames.has(name.toLowerCase()))
            throw new Unmodelled(`the timeline's ${name}`);
        // A member of no name is never set.
        if (name === '') return;
        const k = this.key(name);
        const p = obj.props.get(k);
        if (p) {
            if (!(p.flags & READ_ONLY)) p.value = value;
            return;
        }
        obj.props.set(k, {name, value, flags: 0});
    }

    define(obj, name, value, flags) {
        obj.props.set(this.key(name), {name, value, flags: flags || 0});
    }

    deleteMember(obj, name) {
        name = this.toStringValue(name);
        if (!(obj instanceof ASObject)) return false;
        if (obj.kind === 'Array' && this.isIndex(name)) {
            const i = Number(name);
            if (!(i in obj.array)) return false;
            delete obj.array[i];
            return true;
        }
        const k = this.key(name);
        const p = obj.props.get(k);
        if (!p || (p.flags & DONT_DELETE)) return false;
        obj.props.delete(k);
        return true;
    }

    // The names a for-in loop visits: the newest first, then those of the prototypes.
    enumerate(value) {
        const seen = new Set();
        const names = [];
        for (let o = this.boxed(value), n = 0; o && n < 256; o = this.protoOf(o), n++) {
            if (typeof value !== 'object') break;
            const own = [];
            if (o.orderLost) throw new Unmodelled('enumerating an array whose elements moved');
            if (o.kind === 'Array') for (let i = 0; i < o.array.length; i++) if (i in o.array) own.push({name: String(i), flags: 0});
            for (const p of o.props.values()) own.push(p);
            for (let i = own.length - 1; i >= 0; i--) {
                const p = own[i];
                const k = this.key(p.name);
                if (seen.has(k)) continue;
                seen.add(k);
                if (!(p.flags & DONT_ENUM)) names.push(p.name);
            }
            if (o === this.clipProto || o === this.global) throw new Unmodelled(`enumerating the ${o === this.global ? 'global object' : 'timeline'}`);
        }
        return names;
    }

    // -- conversions --

    isFunction(v) { return v instanceof ASObject && (v.native !== undefined || v.code !== undefined); }

    toPrimitive(v) {
        if (!(v instanceof ASObject)) return v;
        // The timeline compares as no number.
        if (v === this.root) return NaN;
        for (const method of ['valueOf', 'toString']) {
            const f = this.getMember(v, method);
            if (this.isFunction(f)) {
                const r = this.call(f, v, []);
                if (!(r instanceof ASObject)) return r;
            }
        }
        return undefined;
    }

    stringToNumber(s) {
        if (this.version <= 4) {
            const m = /^\s*[-+]?(\d+\.?\d*([eE][-+]?\d+)?|\.\d+([eE][-+]?\d+)?)/.exec(s);
            return m ? Number(m[0]) : 0;
        }
        const t = s.replace(/^[\s]+/, '');
        if (this.version >= 6) {
            // Only a text that starts with the number reads as hexadecimal or octal.
            const hex = /^([-+]?)0[xX]([0-9a-fA-F]+)$/.exec(s);
            // Hexadecimal and octal texts wrap to 32 bits, the sign coming after.
            if (hex) return (hex[1] === '-' ? -1 : 1) * Number(BigInt.asIntN(32, BigInt('0x' + hex[2])));
            const octal = /^([-+]?)0([0-7]+)$/.exec(s);
            if (octal) return (octal[1] === '-' ? -1 : 1) * Number(BigInt.asIntN(32, BigInt('0o' + octal[2])));
        }
        if (t === '') return NaN;
        if (!/^[-+]?(\d+\.?\d*([eE][-+]?\d+)?|\.\d+([eE][-+]?\d+)?)$/.test(t)) return NaN;
        return Number(t);
    }

    toNumber(v) {
        if (v === undefined || v === null) return this.version >= 7 ? NaN : 0;
        if (typeof v === 'boolean') return v ? 1 : 0;
        if (typeof v === 'number') return v;
        if (typeof v === 'string') return this.stringToNumber(v);
        const p = this.toPrimitive(v);
        if (p === undefined && v.kind === 'Function') return NaN;
        return p instanceof ASObject ? NaN : this.toNumber(p);
    }

    toInteger(v) {
        const n = this.toNumber(v);
        return Number.isFinite(n) ? Math.trunc(n) : 0;
    }

    toInt32(v) {
        const n = this.toNumber(v);
        return Number.isFinite(n) ? n | 0 : 0;
    }

    formatNumber(n) {
        if (Number.isNaN(n)) return 'NaN';
        if (n === Infinity) return 'Infinity';
        if (n === -Infinity) return '-Infinity';
        if (n === 0) return '0';
        const [mantissa, exp] = n.toExponential(14).split('e');
        const e = Number(exp);
        let digits = mantissa.replace('-', '').replace('.', '').replace(/0+$/, '');
        const sign = n < 0 ? '-' : '';
        if (e >= 15 || e < -5) {
            const m = digits.length > 1 ? digits[0] + '.' + digits.slice(1) : digits;
            return `${sign}${m}e${e < 0 ? '-' : '+'}${Math.abs(e)}`;
        }
        if (e < 0) return `${sign}0.${'0'.repeat(-e - 1)}${digits}`;
        if (digits.length <= e + 1) return sign + digits + '0'.repeat(e + 1 - digits.length);
        return `${sign}${digits.slice(0, e + 1)}.${digits.slice(e + 1)}`;
    }

    toStringValue(v) {
        if (v === undefined) return this.version >= 7 ? 'undefined' : '';
        if (v === null) return 'null';
        if (typeof v === 'boolean') return v ? 'true' : 'false';
        if (typeof v === 'number') return this.formatNumber(v);
        if (typeof v === 'string') return v;
        if (v === this.root) return '_level0';
        // A clip writes its path.
        if (v.kind === 'MovieClip' && this.own(v, '_target')) return '_level0' + this.own(v, '_target').value.replace(/\//g, '.');
        const f = this.getMember(v, 'toString');
        if (this.isFunction(f)) {
            const r = this.call(f, v, []);
            return r instanceof ASObject ? (r.kind === 'Function' ? '[type Function]' : '[type Object]') : this.toStringValue(r);
        }
        return v.kind === 'Function' ? '[type Function]' : '[type Object]';
    }

    toBoolean(v) {
        if (v === undefined || v === null) return false;
        if (typeof v === 'boolean') return v;
        if (typeof v === 'number') return v !== 0 && !Number.isNaN(v);
        if (typeof v === 'string') {
            if (this.version >= 7) return v.length > 0;
            const n = this.stringToNumber(v);
            return n !== 0 && !Number.isNaN(n);
        }
        return true;
    }

    // A truth value as the version's comparison and logic actions push it.
    truth(b) { return this.version <= 4 ? (b ? 1 : 0) : b; }

    typeOf(v) {
        if (v === undefined) return 'undefined';
        if (v === null) return 'null';
        if (typeof v !== 'object') return typeof v;
        if (v.kind === 'MovieClip') return 'movieclip';
        return this.isFunction(v) ? 'function' : 'object';
    }

    // -- operators --

    add2(a, b) {
        const pa = this.toPrimitive(a);
        const pb = this.toPrimitive(b);
        if (typeof pa === 'string' || typeof pb === 'string') return this.toStringValue(pa) + this.toStringValue(pb);
        return this.toNumber(pa) + this.toNumber(pb);
    }

    looseEquals(a, b) {
        if (this.version <= 4) return this.toNumber(b) === this.toNumber(a);
        const ta = this.typeOf(a) === 'movieclip' ? 'object' : typeof a;
        const tb = this.typeOf(b) === 'movieclip' ? 'object' : typeof b;
        if (a === undefined || a === null) return b === undefined || b === null;
        if (b === undefined || b === null) return false;
        if (ta === tb) return a === b;
        if (ta === 'number' && tb === 'string') return a === this.toNumber(b);
        if (ta === 'string' && tb === 'number') return this.toNumber(a) === b;
        if (ta === 'boolean') return this.looseEquals(this.toNumber(a), b);
        if (tb === 'boolean') return this.looseEquals(a, this.toNumber(b));
        if (ta === 'object') { const p = this.toPrimitive(a); return p instanceof ASObject ? false : this.looseEquals(p, b); }
        if (tb === 'object') { const p = this.toPrimitive(b); return p instanceof ASObject ? false : this.looseEquals(a, p); }
        return false;
    }

    // a < b as the version's less action: undefined when a number is NaN (from 5 on).
    less(a, b) {
        if (this.version <= 4) {
            const x = this.toNumber(a), y = this.toNumber(b);
            return this.truth(x < y);
        }
        if ((a instanceof ASObject && a !== this.root) || (b instanceof ASObject && b !== this.root))
            throw new Unmodelled('an object in a relational comparison');
        const pa = this.toPrimitive(a), pb = this.toPrimitive(b);
        if (typeof pa === 'string' && typeof pb === 'string') return pa < pb;
        const x = this.toNumber(pa), y = this.toNumber(pb);
        if (Number.isNaN(x) || Number.isNaN(y)) return undefined;
        return x < y;
    }

    not(v) { return this.truth(!this.toBoolean(v)); }

    binary(node, a, b) {
        const word = node.word;
        if (word) return this.wordOperator(word, a, b);
        switch (node.operator) {
        case '+':
            if (this.version <= 4) return this.toNumber(a) + this.toNumber(b);
            return this.add2(a, b);
        case '-': { const y = this.toNumber(b); return this.toNumber(a) - y; }
        case '*': { const x = this.toNumber(a); return x * this.toNumber(b); }
        case '/': {
            const y = this.toNumber(b);
            const x = this.toNumber(a);
            return this.version <= 4 && y === 0 ? '#ERROR#' : x / y;
        }
        case '%': { const x = this.toNumber(a); return x % this.toNumber(b); }
        case '==': return this.truth(this.looseEquals(a, b));
        case '!=': return this.not(this.truth(this.looseEquals(a, b)));
        case '===': return this.strictEquals(a, b);
        case '!==': return !this.strictEquals(a, b);
        case '<': return this.less(a, b);
        case '>': return this.less(b, a);
        case '<=': return this.not(this.less(b, a));
        case '>=': return this.not(this.less(a, b));
        case '&': return this.toInt32(a) & this.toInt32(b);
        case '|': return this.toInt32(a) | this.toInt32(b);
        case '^': return this.toInt32(a) ^ this.toInt32(b);
        case '<<': return this.toInt32(a) << (this.toInt32(b) & 31);
        case '>>': return this.toInt32(a) >> (this.toInt32(b) & 31);
        case '>>>': return (this.toInt32(a) >>> (this.toInt32(b) & 31));
        case 'instanceof': return this.instanceOf(a, b);
        case 'in': throw new Unmodelled('the in operator');
        }
        throw new Unmodelled(`operator ${node.operator}`);
    }

    strictEquals(a, b) {
        if (this.version < 6) throw new Unmodelled('=== before version 6');
        // NaN is strictly equal to itself here.
        return a === b || (Number.isNaN(a) && Number.isNaN(b));
    }

    // The string operators of version 4 (and the logic words of that version).
    wordOperator(word, a, b) {
        switch (word) {
        case 'eq': { const y = this.toStringValue(b); return this.truth(this.toStringValue(a) === y); }
        case 'ne': { const y = this.toStringValue(b); return this.not(this.truth(this.toStringValue(a) === y)); }
        case 'lt': { const y = this.toStringValue(b); return this.truth(this.toStringValue(a) < y); }
        case 'gt': { const y = this.toStringValue(b); return this.truth(this.toStringValue(a) > y); }
        case 'le': { const y = this.toStringValue(b); return this.not(this.truth(this.toStringValue(a) > y)); }
        case 'ge': { const y = this.toStringValue(b); return this.not(this.truth(this.toStringValue(a) < y)); }
        case 'add': { const y = this.toStringValue(b); return this.toStringValue(a) + y; }
        case 'and': return this.truth(this.toBoolean(a) && this.toBoolean(b));
        case 'or': return this.truth(this.toBoolean(a) || this.toBoolean(b));
        }
        throw new Unmodelled(`operator ${word}`);
    }

    instanceOf(obj, ctor) {
        if (!(obj instanceof ASObject) || !(ctor instanceof ASObject)) return false;
        const proto = this.getMember(ctor, 'prototype');
        for (let o = this.protoOf(obj), n = 0; o && n < 256; o = this.protoOf(o), n++) {
            if (o === proto) return true;
            if (o.interfaces && o.interfaces.includes(ctor)) return true;
        }
        return false;
    }

    // -- functions --

    makeNative(name, fn, construct) {
        const f = new ASObject(this.protos ? this.protos.Function : null, 'Function');
        f.native = fn;
        f.nativeName = name;
        if (construct) f.construct = construct;
        return f;
    }

    makeFunction(node, scopes) {
        if (this.version <= 4) throw new Unmodelled('a function in a movie of version 4');
        const f = new ASObject(this.protos.Function, 'Function');
        f.code = node;
        // Functions of version 5 see the timeline and the global object only.
        f.scopes = this.version >= 6 ? scopes : scopes.filter((s) => s.kind !== 'Activation');
        const proto = new ASObject(this.protos.Object);
        this.define(proto, 'constructor', f, DONT_ENUM);
        this.define(f, 'prototype', proto, DONT_ENUM);
        return f;
    }

    call(f, thisValue, args, home) {
        if (!this.isFunction(f)) return undefined;
        if (++this.depth > kMaxDepth) {
            this.depth--;
            throw new Unmodelled('recursion deeper than the player allows');
        }
        try {
            if (f.native) return f.native.call(this, thisValue, args, f);
            return this.runFunction(f, thisValue, args, home);
        } finally {
            this.depth--;
        }
    }

    construct(f, args) {
        if (!this.isFunction(f)) return undefined;
        if (f.construct) return f.construct.call(this, args);
        const proto = this.getMember(f, 'prototype');
        const obj = new ASObject(proto instanceof ASObject ? proto : this.protos.Object);
        this.define(obj, '__constructor__', f, DONT_ENUM);
        if (this.version <= 5) this.define(obj, 'constructor', f, DONT_ENUM);
        const r = this.call(f, obj, args, proto instanceof ASObject ? proto : undefined);
        return r instanceof ASObject && f.native ? r : obj;
    }

    runFunction(f, thisValue, args, home) {
        const node = f.code;
        const activation = new ASObject(undefined, 'Activation');
        const argumentsArray = this.makeArray(args.slice());
        this.define(argumentsArray, 'callee', f, DONT_ENUM);
        this.define(activation, 'arguments', argumentsArray);
        this.define(activation, 'this', thisValue);
        const superProto = home ? this.protoOf(home) : (thisValue instanceof ASObject ? this.protoOf(this.protoOf(thisValue)) : null);
        this.define(activation, 'super', superProto ? {superOf: superProto, thisValue} : undefined);
        node.params.forEach((p, i) => this.define(activation, p.name, args[i]));
        const scopes = [activation, ...f.scopes];
        this.hoist(node.body.body, scopes, activation);
        const r = this.runStatements(node.body.body, {scopes, target: activation, thisValue});
        return r && r.type === 'return' ? r.value : undefined;
    }

    // -- arrays --

    makeArray(items) {
        const a = new ASObject(this.protos.Array, 'Array');
        a.array = items;
        return a;
    }

    // -- scopes and names --

    // The scope objects of the chain, innermost first, then the global object.
    chain(ctx) { return [...ctx.scopes, this.global]; }

    lookupHolder(ctx, name) {
        for (const s of this.chain(ctx)) {
            if (s.kind === 'Activation') {
                if (this.own(s, name)) return s;
                continue;
            }
            if (this.holder(s, name)) return s;
        }
        return null;
    }

    getVariable(ctx, name) {
        const k = this.key(name);
        if (name.includes('/') || name.includes(':') || name.includes('.')) return this.getPath(ctx, name);
        if (k === this.key('_root') || k === this.key('_level0')) return this.root;
        if (k === this.key('_global')) return this.global;
        if (k === this.key('this')) return ctx.thisValue;
        const s = this.lookupHolder(ctx, name);
        if (s) {
            const v = this.getMember(s, name);
            if (v && v.superOf) return v;
            return v;
        }
        if (this.names.has(k)) throw new Unmodelled(`the timeline's object ${name}`);
        if (kClipNames.has(name.toLowerCase()) || kPlayerGlobals.has(name.toLowerCase()) || /^_level\d+$/i.test(name))
            throw new Unmodelled(name);
        return undefined;
    }

    setVariable(ctx, name, value) {
        if (name.includes('/') || name.includes(':') || name.includes('.')) return this.setPath(ctx, name, value);
        for (const s of ctx.scopes) {
            if (s.kind === 'Activation') {
                if (this.own(s, name)) { this.setMember(s, name, value); return; }
                continue;
            }
            if (this.holder(s, name)) { this.setMember(s, name, value); return; }
        }
        this.setMember(ctx.clip || this.root, name, value);
    }

    // A path as eval and set resolve it: tried whole against each scope in turn.
    splitPath(name) {
        if (name.includes('/') || name.includes(':')) throw new Unmodelled(`the slash path ${name}`);
        return name.split('.');
    }

    resolvePath(ctx, parts) {
        for (const s of this.chain(ctx)) {
            let object;
            const first = parts[0];
            if (this.key(first) === this.key('_root')) object = this.root;
            else if (this.key(first) === this.key('_global')) object = this.global;
            else if (first === 'this') object = ctx.thisValue;
            else if (s.kind === 'Activation' ? this.own(s, first) : this.holder(s, first)) object = this.getMember(s, first);
            else continue;
            let ok = true;
            for (const part of parts.slice(1, -1)) {
                if (!(object instanceof ASObject) || !this.holder(object, part)) { ok = false; break; }
                object = this.getMember(object, part);
            }
            if (ok && object instanceof ASObject) return object;
        }
        return null;
    }

    getPath(ctx, name) {
        const parts = this.splitPath(name);
        const object = this.resolvePath(ctx, parts);
        return object ? this.getMember(object, parts[parts.length - 1]) : undefined;
    }

    setPath(ctx, name, value) {
        const parts = this.splitPath(name);
        const object = this.resolvePath(ctx, parts);
        if (object) this.setMember(object, parts[parts.length - 1], value);
    }

    // -- statements --

    hoist(body, scopes, target) {
        for (const s of body) {
            if (s.type === 'FunctionDeclaration')
                this.defineVariable({scopes, target}, s.id.name, this.makeFunction(s, scopes));
        }
    }

    // var: a local of the function, or on the timeline as any assignment there.
    defineVariable(ctx, name, value) {
        if (ctx.scopes[0] !== ctx.target) throw new Unmodelled('var inside with');
        if (ctx.target.kind !== 'Activation') return this.setVariable(ctx, name, value);
        this.define(ctx.target, name, value);
    }

    runStatements(list, ctx) {
        for (const s of list) {
            const r = this.exec(s, ctx);
            if (r) return r;
        }
        return null;
    }

    exec(node, ctx) {
        this.step();
        switch (node.type) {
        case 'ExpressionStatement': this.eval(node.expression, ctx); return null;
        case 'VariableDeclaration':
            for (const d of node.declarations) {
                if (d.init) this.defineVariable(ctx, d.id.name, this.eval(d.init, ctx));
                else if (ctx.target.kind === 'Activation' && !this.own(ctx.target, d.id.name)) this.define(ctx.target, d.id.name, undefined);
                else if (!this.own(ctx.target, d.id.name)) this.setMember(ctx.target, d.id.name, undefined);
            }
            return null;
        case 'FunctionDeclaration': return null;
        case 'EmptyStatement': return null;
        case 'BlockStatement': return this.runStatements(node.body, ctx);
        case 'IfStatement':
            if (node.special) throw new Unmodelled('ifFrameLoaded');
            if (this.toBoolean(this.eval(node.test, ctx))) return this.exec(node.consequent, ctx);
            return node.alternate ? this.exec(node.alternate, ctx) : null;
        case 'WhileStatement':
            while (this.toBoolean(this.eval(node.test, ctx))) {
                const r = this.exec(node.body, ctx);
                if (r && r.type === 'break') break;
                if (r && r.type !== 'continue') return r;
            }
            return null;
        case 'DoWhileStatement':
            do {
                const r = this.exec(node.body, ctx);
                if (r && r.type === 'break') break;
                if (r && r.type !== 'continue') return r;
            } while (this.toBoolean(this.eval(node.test, ctx)));
            return null;
        case 'ForStatement':
            if (node.init) node.init.type === 'VariableDeclaration' ? this.exec(node.init, ctx) : this.eval(node.init, ctx);
            while (!node.test || this.toBoolean(this.eval(node.test, ctx))) {
                const r = this.exec(node.body, ctx);
                if (r && r.type === 'break') break;
                if (r && r.type !== 'continue') return r;
                if (node.update) this.eval(node.update, ctx);
            }
            return null;
        case 'ForInStatement': {
            const object = this.eval(node.right, ctx);
            for (const name of this.enumerate(object)) {
                if (node.left.type === 'VariableDeclaration') this.defineVariable(ctx, node.left.declarations[0].id.name, name);
                else this.assign(node.left, name, ctx);
                const r = this.exec(node.body, ctx);
                if (r && r.type === 'break') break;
                if (r && r.type !== 'continue') return r;
            }
            return null;
        }
        case 'ReturnStatement': return {type: 'return', value: node.argument ? this.eval(node.argument, ctx) : undefined};
        case 'BreakStatement': if (node.label) throw new Unmodelled('labels'); return {type: 'break'};
        case 'ContinueStatement': if (node.label) throw new Unmodelled('labels'); return {type: 'continue'};
        case 'ThrowStatement': throw new Thrown(this.eval(node.argument, ctx));
        case 'TryStatement': return this.execTry(node, ctx);
        case 'WithStatement': {
            if (node.special) {
                if (this.clips.size === 0) throw new Unmodelled('tellTarget');
                if (ctx.scopes.length !== 1 || ctx.scopes[0] !== ctx.target || ctx.target.kind !== 'MovieClip')
                    throw new Unmodelled('tellTarget outside the timeline');
                const clip = this.tellTargetClip(this.eval(node.object, ctx));
                return this.exec(node.body, {...ctx, scopes: [clip], target: clip, clip});
            }
            const object = this.eval(node.object, ctx);
            if (!(object instanceof ASObject)) return this.exec(node.body, ctx);
            return this.exec(node.body, {...ctx, scopes: [object, ...ctx.scopes]});
        }
        case 'SwitchStatement': {
            const value = this.eval(node.discriminant, ctx);
            let matched = -1;
            for (let i = 0; i < node.cases.length && matched < 0; i++) {
                const c = node.cases[i];
                if (c.test && this.strictOrLoose(value, this.eval(c.test, ctx))) matched = i;
            }
            if (matched < 0) matched = node.cases.findIndex((c) => !c.test);
            if (matched < 0) return null;
            for (let i = matched; i < node.cases.length; i++) {
                const r = this.runStatements(node.cases[i].consequent, ctx);
                if (r && r.type === 'break') return null;
                if (r) return r;
            }
            return null;
        }
        case 'LabeledStatement': throw new Unmodelled('labels');
        }
        throw new Unmodelled(`statement ${node.type}`);
    }

    // switch compares with the strict equality where the version has it.
    strictOrLoose(a, b) { return this.version >= 6 ? a === b : this.toBoolean(this.looseEquals(a, b)); }

    execTry(node, ctx) {
        let result = null;
        let pending = null;
        try {
            result = this.exec(node.block, ctx);
        } catch (e) {
            if (!(e instanceof Thrown)) throw e;
            if (node.handler) {
                const name = node.handler.param.name;
                try {
                    // The caught value is a variable of the scope the try stands in.
                    this.defineVariable(ctx, name, e.value);
                    result = this.exec(node.handler.body, ctx);
                } catch (e2) {
                    if (!(e2 instanceof Thrown)) throw e2;
                    pending = e2;
                }
            } else {
                pending = e;
            }
        }
        if (node.finalizer) {
            const r = this.exec(node.finalizer, ctx);
            if (r) return r;
        }
        if (pending) throw pending;
        return result;
    }

    // -- expressions --

    evalList(nodes, ctx) { return nodes.map((n) => this.eval(n, ctx)); }

    eval(node, ctx) {
        this.step();
        switch (node.type) {
        case 'Literal':
            if (node.regex) throw new Unmodelled('regular expressions');
            return node.value;
        case 'Identifier':
            if (node.name === 'undefined') return undefined;
            return this.getVariable(ctx, node.name);
        case 'ThisExpression': return ctx.thisValue;
        case 'ArrayExpression': return this.makeArray(node.elements.map((e) => (e ? this.eval(e, ctx) : undefined)));
        case 'ObjectExpression': {
            const values = node.properties.map((p) => [p.key.type === 'Identifier' ? p.key.name : String(p.key.value), this.eval(p.value, ctx)]);
            const obj = new ASObject(this.protos.Object);
            this.define(obj, '__constructor__', this.global_('Object'), DONT_ENUM);
            for (const [k, v] of values) {
                if (this.key(k) === '__proto__') this.protoSet(obj, v);
                else this.setMember(obj, k, v);
            }
            return obj;
        }
        case 'FunctionExpression': return this.makeFunction(node, ctx.scopes);
        case 'SequenceExpression': { let v; for (const e of node.expressions) v = this.eval(e, ctx); return v; }
        case 'ConditionalExpression':
            return this.toBoolean(this.eval(node.test, ctx)) ? this.eval(node.consequent, ctx) : this.eval(node.alternate, ctx);
        case 'LogicalExpression': {
            if (node.word) {
                const a = this.eval(node.left, ctx);
                return this.wordOperator(node.word, a, this.eval(node.right, ctx));
            }
            const a = this.eval(node.left, ctx);
            if (node.operator === '&&') return this.toBoolean(a) ? this.eval(node.right, ctx) : a;
            return this.toBoolean(a) ? a : this.eval(node.right, ctx);
        }
        case 'BinaryExpression': {
            const a = this.eval(node.left, ctx);
            const b = this.eval(node.right, ctx);
            return this.binary(node, a, b);
        }
        case 'UnaryExpression': return this.unary(node, ctx);
        case 'UpdateExpression': {
            const old = this.toNumber(this.eval(node.argument, ctx));
            const value = node.operator === '++' ? old + 1 : old - 1;
            this.assign(node.argument, value, ctx);
            return node.prefix ? value : old;
        }
        case 'AssignmentExpression': {
            if (node.operator === '=') {
                const target = this.reference(node.left, ctx);
                const value = this.eval(node.right, ctx);
                this.store(target, value, ctx);
                return value;
            }
            const target = this.reference(node.left, ctx);
            const old = this.load(target, ctx);
            const value = this.binary({operator: node.operator.slice(0, -1)}, old, this.eval(node.right, ctx));
            this.store(target, value, ctx);
            return value;
        }
        case 'MemberExpression': {
            const object = this.eval(node.object, ctx);
            const name = node.computed ? this.eval(node.property, ctx) : node.property.name;
            return this.member(object, name);
        }
        case 'CallExpression': return this.callExpression(node, ctx);
        case 'NewExpression': {
            const callee = this.eval(node.callee, ctx);
            const args = this.evalList(node.arguments, ctx);
            if (!this.isFunction(callee)) throw new Unmodelled('new of something that is no function');
            return this.construct(callee, args);
        }
        }
        throw new Unmodelled(`expression ${node.type}`);
    }

    member(object, name) {
        if (object && object.superOf) return this.getMember(object.superOf, name);
        return this.getMember(object, name);
    }

    protoSet(obj, v) { obj.props.set('__proto__', {name: '__proto__', value: v, flags: DONT_ENUM}); }

    unary(node, ctx) {
        if (node.operator === 'delete') {
            const arg = node.argument;
            if (arg.type === 'MemberExpression') {
                const object = this.eval(arg.object, ctx);
                const name = arg.computed ? this.eval(arg.property, ctx) : arg.property.name;
                return this.deleteMember(object, name);
            }
            if (arg.type === 'Identifier') {
                const s = this.lookupHolder(ctx, arg.name);
                return s ? this.deleteMember(s, arg.name) : false;
            }
            this.eval(arg, ctx);
            return false;
        }
        if (node.operator === 'typeof') return this.typeOf(this.eval(node.argument, ctx));
        const v = this.eval(node.argument, ctx);
        switch (node.operator) {
        case '!': return this.not(v);
        case '-': return -this.toNumber(v);
        case '+': return this.toNumber(v);
        case '~': return ~this.toInt32(v);
        case 'void': return undefined;
        }
        throw new Unmodelled(`operator ${node.operator}`);
    }

    // An assignable place: a variable or an object's member.
    reference(node, ctx) {
        if (node.type === 'Identifier') return {name: node.name};
        if (node.type === 'MemberExpression') {
            const object = this.eval(node.object, ctx);
            const name = node.computed ? this.eval(node.property, ctx) : node.property.name;
            return {object, name};
        }
        if (node.type === 'CallExpression' && node.callee.type === 'Identifier' && node.callee.name === 'eval') {
            return {name: this.toStringValue(this.eval(node.arguments[0], ctx))};
        }
        throw new Unmodelled(`assignment to ${node.type}`);
    }

    load(ref, ctx) {
        if ('object' in ref) return this.member(ref.object, ref.name);
        return this.getVariable(ctx, ref.name);
    }

    store(ref, value, ctx) {
        if ('object' in ref) {
            const object = ref.object && ref.object.superOf ? ref.object.thisValue : ref.object;
            if (object instanceof ASObject && this.key(this.toStringValue(ref.name)) === '__proto__') return this.protoSet(object, value);
            return this.setMember(object, ref.name, value);
        }
        return this.setVariable(ctx, ref.name, value);
    }

    assign(node, value, ctx) { this.store(this.reference(node, ctx), value, ctx); }

    callExpression(node, ctx) {
        const callee = node.callee;
        if (callee.type === 'Identifier') {
            const builtIn = this.statementFunctions[callee.name];
            if (builtIn) return builtIn.call(this, node.arguments, ctx);
            const f = this.getVariable(ctx, callee.name);
            const args = this.evalList(node.arguments, ctx);
            if (f && f.superOf) {
                const ctor = this.getMember(f.superOf, '__constructor__') || this.getMember(f.superOf, 'constructor');
                return this.call(ctor, f.thisValue, args, f.superOf);
            }
            if (!this.isFunction(f)) return undefined;
            return this.call(f, this.root, args);
        }
        if (callee.type === 'MemberExpression') {
            const object = this.eval(callee.object, ctx);
            const key = callee.computed ? this.eval(callee.property, ctx) : callee.property.name;
            const name = key === undefined ? '' : this.toStringValue(key);
            const args = this.evalList(node.arguments, ctx);
            if (object && object.superOf) {
                const start = object.superOf;
                const h = this.holder(start, name);
                const f = h ? h.props.get(this.key(name)).value : undefined;
                return this.call(f, object.thisValue, args, h);
            }
            // A method of no name calls the object itself.
            if (name === '') return this.call(object, undefined, args);
            const box = this.boxed(object);
            const h = box ? this.holder(box, name) : null;
            const f = this.getMember(object, name);
            if (!this.isFunction(f)) return undefined;
            return this.call(f, object, args, h || undefined);
        }
        const f = this.eval(callee, ctx);
        const args = this.evalList(node.arguments, ctx);
        return this.call(f, this.root, args);
    }

    global_(name) { return this.getMember(this.global, name); }

    // trace writes undefined as its name in every version; a line break of either
    // kind ends the line.
    print(value) {
        if (this.out.length > 100000) throw new Unmodelled('more than 100000 lines of trace');
        const text = value === undefined ? 'undefined' : this.toStringValue(value);
        this.out.push(...text.split(/\r|\n/));
    }
}

// ---------------------------------------------------------------------------
// Built-ins.

Runtime.prototype.makeBuiltIns = function () {
    const objectProto = new ASObject(undefined, 'Object');
    objectProto.props.delete('__proto__');
    this.protos = {Object: objectProto};
    const functionProto = new ASObject(objectProto, 'Object');
    this.protos.Function = functionProto;
    const global = new ASObject(null, 'Global');
    this.global = global;
    const native = (obj, name, fn, flags) => this.define(obj, name, this.makeNative(name, fn), flags === undefined ? DONT_ENUM : flags);
    const klass = (name, proto, call, construct) => {
        const ctor = this.makeNative(name, call, construct);
        this.define(ctor, 'prototype', proto, DONT_ENUM | DONT_DELETE);
        this.define(proto, 'constructor', ctor, DONT_ENUM);
        this.define(global, name, ctor, DONT_ENUM);
        return ctor;
    };
    const self = this;

    // Object
    const objectCtor = klass('Object', objectProto, function (t, args) {
        return args.length && args[0] instanceof ASObject ? args[0] : this.construct(objectCtor, args);
    }, function (args) {
        if (args.length && args[0] instanceof ASObject) return args[0];
        if (args.length && args[0] !== undefined && args[0] !== null) throw new Unmodelled('Object of a primitive');
        const o = new ASObject(objectProto);
        this.define(o, '__constructor__', objectCtor, DONT_ENUM);
        return o;
    });
    native(objectProto, 'toString', function (t) { return t && t.kind === 'Function' ? '[type Function]' : '[object Object]'; });
    native(objectProto, 'valueOf', function (t) { return t; });
    native(objectProto, 'hasOwnProperty', function (t, args) {
        if (!(t instanceof ASObject) || args.length === 0) return false;
        const name = this.toStringValue(args[0]);
        if (t.kind === 'Array' && this.isIndex(name)) return Number(name) < t.array.length;
        return this.own(t, name) !== undefined;
    });
    native(objectProto, 'isPrototypeOf', function (t, args) {
        for (let o = this.protoOf(args[0]), n = 0; o && n < 256; o = this.protoOf(o), n++) if (o === t) return true;
        return false;
    });
    native(objectProto, 'isPropertyEnumerable', function (t, args) {
        const p = t instanceof ASObject ? this.own(t, this.toStringValue(args[0])) : undefined;
        return p !== undefined && !(p.flags & DONT_ENUM);
    });
    objectProto.unmodelled = new Set(['addproperty', 'watch', 'unwatch', 'registerclass']);

    // Function
    const functionCtor = klass('Function', functionProto, function () { throw new Unmodelled('Function()'); });
    void functionCtor;
    native(functionProto, 'call', function (t, args) { return this.call(t, args[0], args.slice(1)); });
    native(functionProto, 'apply', function (t, args) {
        const list = args[1] instanceof ASObject && args[1].kind === 'Array' ? args[1].array.slice() : [];
        return this.call(t, args[0], list);
    });
    native(functionProto, 'toString', function () { return '[type Function]'; });

    // Array
    const arrayProto = new ASObject(objectProto, 'Object');
    this.protos.Array = arrayProto;
    const makeArrayFrom = function (args) {
        args = Array.from(args);
        if (args.length === 1 && typeof args[0] === 'number') {
            const n = this.toInteger(args[0]);
            if (n < 0) throw new Unmodelled('an array of a negative length');
            return this.makeArray(n > 0 && n < (1 << 24) ? new Array(n).fill(undefined) : []);
        }
        return this.makeArray(args.slice());
    };
    klass('Array', arrayProto, function (t, args) { return makeArrayFrom.call(this, args); }, makeArrayFrom);
    const arr = (t) => {
        if (!(t instanceof ASObject) || t.kind !== 'Array') throw new Unmodelled('an array method on another object');
        return t.array;
    };
    const join = function (t, sep) {
        return Array.from(arr(t), (v) => (v === undefined ? (this.version >= 7 ? 'undefined' : '') : this.toStringValue(v))).join(sep);
    };
    native(arrayProto, 'toString', function (t) { return join.call(this, t, ','); });
    native(arrayProto, 'join', function (t, args) { return join.call(this, t, args.length && args[0] !== undefined ? this.toStringValue(args[0]) : ','); });
    native(arrayProto, 'push', function (t, args) { arr(t).push(...args); return arr(t).length; });
    native(arrayProto, 'pop', function (t) { return arr(t).pop(); });
    // Moving the elements gives every index up to the length a value.
    // The player enumerates an array in the order its indices were made, which moving
    // the elements changes in ways this runtime does not follow.
    const dense = (t) => {
        const a = arr(t);
        for (let i = 0; i < a.length; i++) if (!(i in a)) a[i] = undefined;
        t.orderLost = true;
    };
    native(arrayProto, 'shift', function (t) { const r = arr(t).shift(); dense(t); return r; });
    native(arrayProto, 'unshift', function (t, args) { arr(t).unshift(...args); dense(t); return arr(t).length; });
    native(arrayProto, 'reverse', function (t) { arr(t).reverse(); return t; });
    native(arrayProto, 'concat', function (t, args) {
        const items = arr(t).slice();
        for (const a of args) {
            if (a instanceof ASObject && a.kind === 'Array') items.push(...a.array);
            else items.push(a);
        }
        return this.makeArray(items);
    });
    const index = function (v, length, fallback) {
        if (v === undefined) return fallback;
        let i = this.toInteger(v);
        if (i < 0) i = Math.max(0, length + i);
        return Math.min(i, length);
    };
    native(arrayProto, 'slice', function (t, args) {
        const a = arr(t);
        return this.makeArray(a.slice(index.call(this, args[0], a.length, 0), index.call(this, args[1], a.length, a.length)));
    });
    native(arrayProto, 'splice', function (t, args) {
        if (args.length === 0 || args[0] === undefined || args[0] === null) throw new Unmodelled('splice without a start');
        const a = arr(t);
        if (args.length === 0) return undefined;
        const start = index.call(this, args[0], a.length, 0);
        const count = args.length > 1 ? Math.max(0, this.toInteger(args[1])) : a.length - start;
        return this.makeArray(a.splice(start, count, ...args.slice(2)));
    });
    native(arrayProto, 'sort', function (t, args) {
        const a = arr(t);
        if (args.length) throw new Unmodelled('Array.sort with arguments');
        const keyed = a.map((v) => [this.toStringValue(v), v]);
        keyed.sort((x, y) => (x[0] < y[0] ? -1 : x[0] > y[0] ? 1 : 0));
        keyed.forEach((k, i) => { a[i] = k[1]; });
        return t;
    });
    arrayProto.unmodelled = new Set(['sorton']);

    // String
    const stringProto = new ASObject(objectProto, 'Object');
    this.protos.String = stringProto;
    const stringCtor = klass('String', stringProto, function (t, args) {
        return args.length ? this.toStringValue(args[0]) : '';
    }, function () { throw new Unmodelled('String objects'); });
    const str = function (t) { return this.toStringValue(t); };
    native(stringProto, 'toString', function (t) { return str.call(this, t); });
    native(stringProto, 'valueOf', function (t) { return str.call(this, t); });
    native(stringProto, 'toUpperCase', function (t) { return str.call(this, t).toUpperCase(); });
    native(stringProto, 'toLowerCase', function (t) { return str.call(this, t).toLowerCase(); });
    native(stringProto, 'charAt', function (t, args) { const s = str.call(this, t); const i = this.toInteger(args[0]); return i >= 0 && i < s.length ? s[i] : ''; });
    native(stringProto, 'charCodeAt', function (t, args) { const s = str.call(this, t); const i = this.toInteger(args[0]); return i >= 0 && i < s.length ? s.charCodeAt(i) : NaN; });
    native(stringProto, 'indexOf', function (t, args) { return str.call(this, t).indexOf(this.toStringValue(args[0]), args.length > 1 ? Math.max(0, this.toInteger(args[1])) : 0); });
    native(stringProto, 'lastIndexOf', function (t, args) {
        const s = str.call(this, t);
        return args.length > 1 ? s.lastIndexOf(this.toStringValue(args[0]), this.toInteger(args[1])) : s.lastIndexOf(this.toStringValue(args[0]));
    });
    native(stringProto, 'concat', function (t, args) { return str.call(this, t) + args.map((a) => this.toStringValue(a)).join(''); });
    native(stringProto, 'split', function (t, args) {
        const s = str.call(this, t);
        if (args.length === 0 || args[0] === undefined) return this.makeArray([s]);
        return this.makeArray(s.split(this.toStringValue(args[0])));
    });
    stringProto.unmodelled = new Set(['substr', 'substring', 'slice']);
    native(stringCtor, 'fromCharCode', function (t, args) { return String.fromCharCode(...args.map((a) => this.toInteger(a) & 0xFFFF)); });

    // Number and Boolean
    const numberProto = new ASObject(objectProto, 'Object');
    this.protos.Number = numberProto;
    const numberCtor = klass('Number', numberProto, function (t, args) { return args.length ? this.toNumber(args[0]) : 0; },
        function () { throw new Unmodelled('Number objects'); });
    native(numberProto, 'toString', function (t, args) {
        const n = typeof t === 'number' ? t : this.toNumber(t);
        if (args.length && args[0] !== undefined && this.toInteger(args[0]) !== 10) throw new Unmodelled('toString with a radix');
        return this.formatNumber(n);
    });
    native(numberProto, 'valueOf', function (t) { return typeof t === 'number' ? t : this.toNumber(t); });
    for (const [k, v] of [['MAX_VALUE', Number.MAX_VALUE], ['MIN_VALUE', Number.MIN_VALUE], ['NaN', NaN],
        ['POSITIVE_INFINITY', Infinity], ['NEGATIVE_INFINITY', -Infinity]]) this.define(numberCtor, k, v, DONT_ENUM | DONT_DELETE | READ_ONLY);
    const booleanProto = new ASObject(objectProto, 'Object');
    this.protos.Boolean = booleanProto;
    klass('Boolean', booleanProto, function (t, args) { return args.length ? this.toBoolean(args[0]) : undefined; },
        function () { throw new Unmodelled('Boolean objects'); });
    native(booleanProto, 'toString', function (t) { return this.toStringValue(t === true || t === false ? t : this.toBoolean(t)); });
    native(booleanProto, 'valueOf', function (t) { return t; });

    // Error
    const errorProto = new ASObject(objectProto, 'Object');
    const errorCtor = klass('Error', errorProto, function () { throw new Unmodelled('Error()'); }, function (args) {
        const o = new ASObject(errorProto);
        this.define(o, '__constructor__', errorCtor, DONT_ENUM);
        if (args.length && args[0] !== undefined) this.setMember(o, 'message', args[0]);
        return o;
    });
    this.define(errorProto, 'name', 'Error');
    this.define(errorProto, 'message', 'Error');
    native(errorProto, 'toString', function (t) { return this.toStringValue(this.getMember(t, 'message')); });

    // Math
    const math = new ASObject(objectProto, 'Object');
    this.define(global, 'Math', math, DONT_ENUM);
    for (const name of ['abs', 'acos', 'asin', 'atan', 'ceil', 'cos', 'exp', 'floor', 'log', 'sin', 'sqrt', 'tan'])
        native(math, name, function (t, args) { return Math[name](this.toNumber(args[0])); });
    native(math, 'round', function (t, args) { return Math.floor(this.toNumber(args[0]) + 0.5); });
    native(math, 'atan2', function (t, args) { return Math.atan2(this.toNumber(args[0]), this.toNumber(args[1])); });
    native(math, 'pow', function (t, args) { return Math.pow(this.toNumber(args[0]), this.toNumber(args[1])); });
    native(math, 'min', function (t, args) { throw new Unmodelled('Math.min'); });
    native(math, 'max', function (t, args) { throw new Unmodelled('Math.max'); });
    math.unmodelled = new Set(['random']);
    for (const [k, v] of [['PI', Math.PI], ['E', Math.E], ['LN10', Math.LN10], ['LN2', Math.LN2], ['LOG10E', Math.LOG10E],
        ['LOG2E', Math.LOG2E], ['SQRT1_2', Math.SQRT1_2], ['SQRT2', Math.SQRT2]]) this.define(math, k, v, DONT_ENUM | DONT_DELETE | READ_ONLY);

    // Global functions and values
    native(global, 'isNaN', function (t, args) { return args.length === 0 || Number.isNaN(this.toNumber(args[0])); });
    native(global, 'isFinite', function (t, args) { return args.length > 0 && Number.isFinite(this.toNumber(args[0])); });
    native(global, 'parseFloat', function () { throw new Unmodelled('parseFloat'); });
    native(global, 'parseInt', function (t, args) { throw new Unmodelled('parseInt'); });
    native(global, 'ASSetPropFlags', function (t, args) {
        const [obj, names, set, clear] = args;
        if (!(obj instanceof ASObject)) return undefined;
        const setBits = this.toInteger(set), clearBits = clear === undefined ? 0 : this.toInteger(clear);
        if ((setBits | clearBits) & ~7) throw new Unmodelled('the version flags of ASSetPropFlags');
        let list;
        if (names === null) list = [...obj.props.values()].map((p) => p.name);
        else if (names instanceof ASObject && names.kind === 'Array') list = names.array.map((n) => this.toStringValue(n));
        else list = this.toStringValue(names).split(',');
        for (const name of list) {
            const p = obj.props.get(this.key(name));
            if (p) p.flags = (p.flags & ~clearBits) | setBits;
        }
        return undefined;
    });
    // Movies of version 4 have no such globals: the names read as undefined there.
    if (this.version >= 5) {
        this.define(global, 'NaN', NaN, DONT_ENUM);
        this.define(global, 'Infinity', Infinity, DONT_ENUM);
    }
    this.clipProto = new ASObject(objectProto, 'Object');
    this.clipProto.unmodelled = kClipNames;
    native(this.clipProto, 'attachMovie', function (t, args) { return this.attachMovie(t, args); });
    void self;

    // The functions the compiler turns into actions of their own.
    const one = (fn) => function (args, ctx) { return fn.call(this, this.eval(args[0], ctx)); };
    const frames = this.frame;
    void frames;
    this.statementFunctions = {
        trace: one(function (v) { this.print(v); return undefined; }),
        int: one(function (v) { return this.toInt32(v); }),
        length: one(function (v) { return this.toStringValue(v).length; }),
        chr: one(function (v) { return String.fromCharCode(this.toInteger(v)); }),
        ord: one(function (v) { const s = this.toStringValue(v); return s.length ? s.charCodeAt(0) : 0; }),
        eval(args, ctx) { return this.getVariable(ctx, this.toStringValue(this.eval(args[0], ctx))); },
        set(args, ctx) {
            const name = this.toStringValue(this.eval(args[0], ctx));
            const value = this.eval(args[1], ctx);
            this.setVariable(ctx, name, value);
            return undefined;
        },
        substring(args, ctx) {
            const [s, i, n] = this.evalList(args, ctx);
            const text = this.toStringValue(s);
            let start = this.toInteger(i) - 1;
            if (start < 0) start = 0;
            const count = this.toInteger(n);
            return text.substr(start, count < 0 ? undefined : count);
        },
        // A clip's timeline of one frame has nowhere to go.
        stop(args, ctx) { if (!ctx.timeline) this.playing = false; return undefined; },
        play(args, ctx) { if (!ctx.timeline) this.playing = true; return undefined; },
        gotoAndStop(args, ctx) { this.gotoFrame(this.eval(args[args.length - 1], ctx), false, args.length > 1, ctx); return undefined; },
        gotoAndPlay(args, ctx) { this.gotoFrame(this.eval(args[args.length - 1], ctx), true, args.length > 1, ctx); return undefined; },
        nextFrame(args, ctx) { this.gotoFrame(this.current + 1, false, false, ctx); return undefined; },
        prevFrame(args, ctx) { this.gotoFrame(this.current - 1, false, false, ctx); return undefined; },
        getURL(args, ctx) {
            const url = this.toStringValue(this.eval(args[0], ctx));
            if (/^fscommand:quit$/i.test(url)) throw new Quit();
            throw new Unmodelled('getURL');
        },
        fscommand(args, ctx) {
            const command = this.toStringValue(this.eval(args[0], ctx));
            if (/^quit$/i.test(command)) throw new Quit();
            throw new Unmodelled('fscommand');
        },
    };
    for (const name of ['getTimer', 'random', 'targetPath', 'mbchr', 'mbord', 'mblength', 'mbstrlength', 'mbsubstring', 'call',
        'loadMovie', 'loadVariables', 'unloadMovie', 'duplicateMovieClip', 'removeMovieClip', 'startDrag', 'stopDrag',
        'getProperty', 'setProperty', 'toggleHighQuality', 'stopAllSounds', 'loadMovieNum', 'loadVariablesNum', 'unloadMovieNum',
        'print', 'printNum', 'printAsBitmap', 'printAsBitmapNum']) {
        this.statementFunctions[name] = function () { throw new Unmodelled(name); };
    }
};

// ---------------------------------------------------------------------------
// The timeline.

Runtime.prototype.gotoFrame = function (frame, play, scene, ctx) {
    if (scene) throw new Unmodelled('scenes');
    if (ctx && ctx.timeline) throw new Unmodelled('a clip that goes to a frame');
    let n;
    if (typeof frame === 'string') {
        if (!(frame in this.frame.labels)) {
            n = this.stringToNumber(frame);
            if (Number.isNaN(n) || n === 0) throw new Unmodelled(`the frame label ${frame}`);
        } else {
            n = this.frame.labels[frame];
        }
    } else {
        n = this.toInteger(frame);
    }
    n = Math.max(1, Math.min(this.frame.count, n));
    this.pending = n;
    this.playing = play;
};

function parseScript(text) {
    const mapped = mapSource(text);
    const ast = acorn.parse(mapped.code, {ecmaVersion: 3});
    annotate(ast, mapped.words, mapped.special);
    return ast;
}

function runMovie(movie, expectedLines) {
    if (movie.blocked) return {status: 'unmodelled', reason: movie.blocked, trace: [], shown: []};
    const rt = new Runtime(movie);
    const scripts = new Map();
    try {
        for (const s of movie.scripts) {
            if (s.text.includes('//An error has occured while decompiling')) return {status: 'ran', reason: 'the error comment', trace: [], shown: []};
            const own = s.character ? rt.clipScripts : scripts;
            const key = s.character || s.frame;
            if (!own.has(key)) own.set(key, []);
            own.get(key).push(parseScript(s.text));
        }
    } catch (e) {
        return {status: 'ran', reason: `the text does not parse: ${e.message}`, trace: [], shown: []};
    }
    const ctx = {scopes: [rt.root], target: rt.root, thisValue: rt.root};
    rt.current = 0;
    rt.playing = true;
    rt.pending = 1;
    const wanted = expectedLines === undefined ? Infinity : expectedLines;
    let entered = 0;
    const placedClips = new Set();
    try {
        // The player ran some number of frames: the whole timeline once at least, then
        // until the trace is as long as the player's.
        while (rt.pending !== null && entered < 2000 && (entered < rt.frame.count || rt.out.length < wanted)) {
            const frame = rt.pending;
            rt.pending = null;
            rt.current = frame;
            entered++;
            // A clip placed stays on the timeline when the frame comes again.
            for (const placed of movie.placed || [])
                if (placed.frame === frame && !placedClips.has(placed)) {
                    placedClips.add(placed);
                    rt.place(placed);
                }
            rt.runScripts(scripts.get(frame) || [], ctx);
            rt.runMade();
            if (rt.pending === null && rt.playing && rt.frame.count > 1)
                rt.pending = frame >= rt.frame.count ? 1 : frame + 1;
        }
    } catch (e) {
        if (e instanceof Unmodelled) return {status: 'unmodelled', reason: e.message, trace: rt.out, shown: rt.shown()};
        if (!(e instanceof Quit)) {
            if (e instanceof RangeError) return {status: 'unmodelled', reason: 'the JavaScript stack', trace: rt.out, shown: rt.shown()};
            throw e;
        }
    }
    return {status: 'ran', reason: '', trace: rt.out, shown: rt.shown()};
}

module.exports = {runMovie, parseScript, mapSource, Runtime};

if (require.main === module) {
    const movies = JSON.parse(require('fs').readFileSync(0, 'utf8'));
    const lines = process.argv.includes('--lines');
    for (const movie of movies) {
        let result;
        try {
            result = runMovie(movie, movie.expected);
        } catch (e) {
            result = {status: 'unmodelled', reason: `runtime failure: ${e.message}`, trace: [], shown: []};
        }
        // Line form: the status, the reason, the number of lines traced, the lines, then
        // the number of clips shown and their lines.
        if (lines) {
            process.stdout.write([result.status, JSON.stringify(result.reason), String(result.trace.length),
                ...result.trace.map((t) => JSON.stringify(t)), String(result.shown.length),
                ...result.shown.map((t) => JSON.stringify(t))].join('\n') + '\n');
        }
        else process.stdout.write(JSON.stringify(result) + '\n');
    }
}
