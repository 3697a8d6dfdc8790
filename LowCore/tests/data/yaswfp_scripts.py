"""Lists the scripts of SWF movies as python3-yaswfp decodes them, for comparison
with the object model. Reads movie paths from stdin, one per line, and prints:

    FILE <path>
    UNIT <tag path> <tag name>      a DoAction, or a DefineButton2 with its conditions
    <one line per action; one per value of a Push>
    SKIP <tag path> <tag name>      yaswfp could not decode this tag

Tag paths count tags from 0 in file order; a tag inside a sprite is "<sprite>/<n>".
Strings are printed as the hex of their UTF-8 bytes, floats and doubles as the hex
of their little-endian IEEE bits, so that every value compares exactly."""

import struct
import sys

import yaswfp.swfparser as swfparser

CODES = {
    'ActionNextFrame': 0x04, 'ActionPreviousFrame': 0x05, 'ActionPlay': 0x06, 'ActionStop': 0x07,
    'ActionToggleQuality': 0x08, 'ActionStopSounds': 0x09, 'ActionAdd': 0x0A, 'ActionSubtract': 0x0B,
    'ActionMultiply': 0x0C, 'ActionDivide': 0x0D, 'ActionEquals': 0x0E, 'ActionLess': 0x0F,
    'ActionAnd': 0x10, 'ActionOr': 0x11, 'ActionNot': 0x12, 'ActionStringEquals': 0x13,
    'ActionStringLength': 0x14, 'ActionStringExtract': 0x15, 'ActionPop': 0x17, 'ActionToInteger': 0x18,
    'ActionGetVariable': 0x1C, 'ActionSetVariable': 0x1D, 'ActionSetTarget2': 0x20,
    'ActionStringAdd': 0x21, 'ActionGetProperty': 0x22, 'ActionSetProperty': 0x23,
    'ActionCloneSprite': 0x24, 'ActionRemoveSprite': 0x25, 'ActionTrace': 0x26, 'ActionStartDrag': 0x27,
    'ActionEndDrag': 0x28, 'ActionStringLess': 0x29, 'ActionThrow': 0x2A, 'ActionCastOp': 0x2B,
    'ActionImplementsOp': 0x2C, 'ActionRandomNumber': 0x30, 'ActionMBStringLength': 0x31,
    'ActionCharToAscii': 0x32, 'ActionAsciiToChar': 0x33, 'ActionGetTime': 0x34,
    'ActionMBStringExtract': 0x35, 'ActionMBCharToAscii': 0x36, 'ActionMBAsciiToChar': 0x37,
    'ActionDelete': 0x3A, 'ActionDelete2': 0x3B, 'ActionDefineLocal': 0x3C, 'ActionCallFunction': 0x3D,
    'ActionReturn': 0x3E, 'ActionModulo': 0x3F, 'ActionNewObject': 0x40, 'ActionDefineLocal2': 0x41,
    'ActionInitArray': 0x42, 'ActionInitObject': 0x43, 'ActionTypeOf': 0x44, 'ActionTargetPath': 0x45,
    'ActionEnumerate': 0x46, 'ActionAdd2': 0x47, 'ActionLess2': 0x48, 'ActionEquals2': 0x49,
    'ActionToNumber': 0x4A, 'ActionToString': 0x4B, 'ActionPushDuplicate': 0x4C,
    'ActionStackSwap': 0x4D, 'ActionGetMember': 0x4E, 'ActionSetMember': 0x4F, 'ActionIncrement': 0x50,
    'ActionDecrement': 0x51, 'ActionCallMethod': 0x52, 'ActionNewMethod': 0x53,
    'ActionInstanceOf': 0x54, 'ActionEnumerate2': 0x55, 'ActionBitAnd': 0x60, 'ActionBitOr': 0x61,
    'ActionBitXor': 0x62, 'ActionBitLShift': 0x63, 'ActionBitRShift': 0x64, 'ActionBitURShift': 0x65,
    'ActionStrictEquals': 0x66, 'ActionGreater': 0x67, 'ActionStringGreater': 0x68,
    'ActionExtends': 0x69, 'ActionGotoFrame': 0x81, 'ActionGetURL': 0x83, 'ActionStoreRegister': 0x87,
    'ActionConstantPool': 0x88, 'ActionWaitForFrame': 0x8A, 'ActionSetTarget': 0x8B,
    'ActionGoToLabel': 0x8C, 'ActionWaitForFrame2': 0x8D, 'ActionDefineFunction2': 0x8E,
    'ActionTry': 0x8F, 'ActionWith': 0x94, 'ActionPush': 0x96, 'ActionJump': 0x99,
    'ActionGetURL2': 0x9A, 'ActionDefineFunction': 0x9B, 'ActionIf': 0x9D, 'ActionCall': 0x9E,
    'ActionGotoFrame2': 0x9F,
}


def text(value):
    if isinstance(value, bytes):
        return value.hex()
    return str(value).encode('utf-8').hex()


def push_value(action):
    kind = action.Type
    names = [n for n in action._attribs if n != 'Type']
    value = getattr(action, names[0]) if names else None
    if kind == 0:
        shown = text(value)
    elif kind == 1:
        shown = struct.pack('<f', value).hex()
    elif kind == 6:
        # yaswfp reads the double as one little-endian number; a SWF double stores
        # its high 32-bit word first, so the words are swapped back here.
        raw = struct.pack('<d', value)
        shown = (raw[4:] + raw[:4]).hex()
    elif kind == 7:
        shown = str(value & 0xFFFFFFFF)
    elif kind in (2, 3):
        shown = '-'
    else:
        shown = str(value)
    return '96 %d %s' % (kind, shown)


def action_line(action):
    name = action.name
    code = CODES.get(name)
    if code is None:
        return '?? ' + name
    head = '%02X' % code
    if type(action).__name__ == 'UnknownAction':
        return head + ' raw ' + action.raw_payload.hex()
    if name == 'ActionPush':
        return push_value(action)
    if name == 'ActionConstantPool':
        return ' '.join([head, str(action.Count)] + [text(s) for s in action.ConstantPool])
    if name == 'ActionGetURL':
        return ' '.join([head, text(action.UrlString), text(action.TargetString)])
    if name == 'ActionIf':
        return '%s %d' % (head, action.BranchOffset)
    if name == 'ActionDefineFunction':
        params = [text(getattr(action, 'param%d' % (i + 1))) for i in range(action.NumParams)]
        return ' '.join([head, text(action.FunctionName), str(action.NumParams)] + params + [str(action.CodeSize)])
    if name == 'ActionDefineFunction2':
        flags = ''.join(str(getattr(action, f)) for f in (
            'PreloadParentFlag', 'PreloadRootFlag', 'SupressSuperFlag', 'PreloadSuperFlag',
            'SupressArgumentsFlag', 'PreloadArgumentsFlag', 'SupressThisFlag', 'PreloadThisFlag',
            'PreloadGlobalFlag'))
        params = ['%d:%s' % (p.Register, text(p.ParamName)) for p in action.Parameters]
        return ' '.join([head, text(action.FunctionName), str(action.NumParams), str(action.RegisterCount),
                         flags, str(action.Reserved)] + params + [str(action.CodeSize)])
    if action._attribs:
        return head + ' ?' + ','.join(action._attribs)
    return head


def condition_line(cond):
    flags = ''.join(str(getattr(cond, f)) for f in (
        'CondIdleToOverDown', 'CondOutDownToIdle', 'CondOutDownToOverDown', 'CondOverDownToOutDown',
        'CondOverDownToOverUp', 'CondOverUpToOverDown', 'CondOverUpToIdle', 'CondIdleToOverUp',
        'CondOverDownToIdle'))
    return 'cond %s %d' % (flags, cond.CondKeyPress)


def units(tags, prefix):
    for index, tag in enumerate(tags):
        path = prefix + str(index)
        failed = type(tag).__name__ == 'FailingObject'
        if tag.name == 'DefineSprite':
            if failed:
                yield 'SKIP %s %s' % (path, tag.name), []
            else:
                yield from units(tag.ControlTags, path + '/')
        elif tag.name in ('DoAction', 'DefineButton2'):
            if failed or not hasattr(tag, 'Actions'):
                yield 'SKIP %s %s' % (path, tag.name), []
                continue
            lines = []
            for item in tag.Actions:
                if tag.name == 'DefineButton2':
                    lines.append(condition_line(item))
                    lines.extend(action_line(a) for a in item.Actions)
                else:
                    lines.append(action_line(item))
            yield 'UNIT %s %s' % (path, tag.name), lines


def main():
    for path in sys.stdin.read().split('\n'):
        if not path:
            continue
        print('FILE ' + path)
        try:
            movie = swfparser.parsefile(path)
        except Exception:
            continue
        for head, lines in units(movie.tags, ''):
            print(head)
            for line in lines:
                print(line)


main()
